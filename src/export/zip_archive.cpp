/*
 * Writes and reads zip archives held in memory, using libzip. writeZip collects entries into a
 * growable buffer source and copies the finished bytes out; openZip wraps existing bytes in a
 * ZipReader, from which readEntry extracts one entry by name. Much of the code concerns who owns a
 * libzip source, as a successful add or open takes over one reference and a failed one leaves it
 * with the caller.
 */
#include "export/zip_archive.h"

#include <zip.h>

namespace tarn {

struct ZipReader {
  zip_t* archive = nullptr;
};

void ZipReaderDone::operator()(ZipReader* z) const {
  // Discarding closes the archive without writing anything back.
  if (z->archive) zip_discard(z->archive);
  delete z;
}

namespace {

// The finished bytes of a buffer source that an archive was written into.
Result<ByteVec> sourceBytes(zip_source_t* src) {
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_source_stat(src, &st) != 0 || !(st.valid & ZIP_STAT_SIZE) || zip_source_open(src) != 0)
    return fail(kZipWriteFailed);
  ByteVec out(static_cast<size_t>(st.size));
  zip_int64_t got = out.empty() ? 0 : zip_source_read(src, out.data(), out.size());
  zip_source_close(src);
  if (got != zip_int64_t(out.size())) return fail(kZipWriteFailed);
  return out;
}

bool addEntry(zip_t* za, const ZipEntry& e) {
  // The final 0 tells libzip not to free the data, which it does not copy either: the entries must
  // stay alive until zip_close has read them.
  zip_source_t* s = zip_source_buffer(za, e.data.data(), e.data.size(), 0);
  if (!s) return false;
  zip_int64_t i = zip_file_add(za, e.name.c_str(), s, ZIP_FL_ENC_UTF_8);
  if (i < 0) {
    zip_source_free(s);
    return false;
  }
  return zip_set_file_compression(za, zip_uint64_t(i), e.stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0) == 0;
}

}  // namespace

Result<ByteVec> writeZip(std::span<const ZipEntry> entries) {
  zip_error_t err;
  zip_error_init(&err);
  zip_source_t* src = zip_source_buffer_create(nullptr, 0, 0, &err);
  zip_error_fini(&err);
  if (!src) return fail(kZipWriteFailed);
  zip_source_keep(src);  // the archive's close must leave the bytes readable
  zip_t* za = zip_open_from_source(src, ZIP_TRUNCATE, nullptr);
  if (!za) {
    // The failed open took no reference, so both are released here: the one from creation and the
    // one from zip_source_keep.
    zip_source_free(src);
    zip_source_free(src);
    return fail(kZipWriteFailed);
  }
  for (const ZipEntry& e : entries)
    if (!addEntry(za, e)) {
      zip_discard(za);
      zip_source_free(src);
      return fail(kZipWriteFailed);
    }
  if (zip_close(za) != 0) {
    // A failed zip_close leaves the archive open, so it still has to be discarded.
    zip_discard(za);
    zip_source_free(src);
    return fail(kZipWriteFailed);
  }
  auto out = sourceBytes(src);
  zip_source_free(src);
  return out;
}

Result<Zip> openZip(std::span<const uint8_t> bytes) {
  zip_error_t err;
  zip_error_init(&err);
  // The bytes are borrowed, not copied, and must outlive the returned reader.
  zip_source_t* src = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &err);
  if (!src) {
    zip_error_fini(&err);
    return fail(kZipUnreadable);
  }
  zip_t* za = zip_open_from_source(src, ZIP_RDONLY | ZIP_CHECKCONS, &err);
  zip_error_fini(&err);
  if (!za) {
    zip_source_free(src);
    return fail(kZipUnreadable);
  }
  Zip z(new ZipReader);
  z->archive = za;
  return z;
}

Result<ByteVec> readEntry(ZipReader& z, const std::string& name, size_t limit) {
  zip_int64_t i = zip_name_locate(z.archive, name.c_str(), 0);
  if (i < 0) return fail(kZipUnreadable);
  zip_stat_t st;
  if (zip_stat_index(z.archive, zip_uint64_t(i), 0, &st) != 0) return fail(kZipUnreadable);
  zip_file_t* f = zip_fopen_index(z.archive, zip_uint64_t(i), 0);
  if (!f) return fail(kZipUnreadable);
  // The stated size is only a hint: the data may be longer or shorter.
  size_t want = limit;
  // The smaller of limit and stated size caps the result: a stated 250 bytes under a limit of 100
  // returns the first 100, with no error for the rest.
  if ((st.valid & ZIP_STAT_SIZE) && st.size < want) want = size_t(st.size);
  ByteVec out(want);
  size_t got = 0;
  // zip_fread may deliver less than asked, so it is repeated until want is reached or 0 marks the
  // end of the data.
  while (got < want) {
    zip_int64_t r = zip_fread(f, out.data() + got, want - got);
    if (r < 0) {
      zip_fclose(f);
      return fail(kZipUnreadable);
    }
    if (r == 0) break;
    got += size_t(r);
  }
  zip_fclose(f);
  out.resize(got);
  return out;
}

}  // namespace tarn
