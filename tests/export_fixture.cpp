/*
 * Unpacks an in-memory archive with libzip into pairs of name and data, in index order; one that
 * cannot be opened fails the test and gives an empty list.
 */
#include "export_fixture.h"

#include <zip.h>

std::vector<std::pair<std::string, tarn::ByteVec>> ExportTest::entries(const tarn::ByteVec& zip) {
  std::vector<std::pair<std::string, tarn::ByteVec>> out;
  zip_error_t err;
  zip_error_init(&err);
  zip_source_t* src = zip_source_buffer_create(zip.data(), zip.size(), 0, &err);
  zip_t* za = src ? zip_open_from_source(src, ZIP_RDONLY, &err) : nullptr;
  zip_error_fini(&err);
  EXPECT_TRUE(za) << "not an archive";
  if (!za) {
    // A successful open takes over the source; after a failed one it still belongs to the caller.
    zip_source_free(src);
    return out;
  }
  for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); i++) {
    zip_stat_t st;
    zip_stat_index(za, zip_uint64_t(i), 0, &st);
    tarn::ByteVec data(st.size);
    zip_file_t* f = zip_fopen_index(za, zip_uint64_t(i), 0);
    if (!data.empty()) zip_fread(f, data.data(), data.size());
    zip_fclose(f);
    out.emplace_back(st.name, std::move(data));
  }
  zip_discard(za);
  return out;
}
