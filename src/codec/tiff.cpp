// TIFF through libtiff, read from memory. The header probe walks the first
// directory by hand; the decoder checks the size libtiff reports again and
// then lets TIFFReadRGBAImageOriented convert any photometric to RGBA
// (premultiplied, as libtiff associates unassociated alpha). libtiff's
// messages are silenced: a refusal is the program's one message.
#include <tiffio.h>

#include <algorithm>
#include <cstring>
#include <mutex>

#include "codec/formats.h"

namespace tarn::codec {

using namespace detail;

namespace {

struct Source {
  const uint8_t* p;
  uint64_t n, pos;
};

tmsize_t readBytes(thandle_t h, void* out, tmsize_t len) {
  auto* s = static_cast<Source*>(h);
  if (len <= 0 || s->pos >= s->n) return 0;
  uint64_t k = std::min<uint64_t>(uint64_t(len), s->n - s->pos);
  std::memcpy(out, s->p + s->pos, k);
  s->pos += k;
  return tmsize_t(k);
}

tmsize_t writeNothing(thandle_t, void*, tmsize_t) { return 0; }

toff_t seekTo(thandle_t h, toff_t off, int whence) {
  auto* s = static_cast<Source*>(h);
  uint64_t base = 0;
  switch (whence) {
    case SEEK_SET: base = 0; break;
    case SEEK_CUR: base = s->pos; break;
    case SEEK_END: base = s->n; break;
    default: return toff_t(-1);
  }
  // Offsets are unsigned: a negative relative seek arrives wrapped around.
  uint64_t to = base + uint64_t(off);
  if (to > (uint64_t(1) << 62)) return toff_t(-1);
  s->pos = to;
  return to;
}

int closeNothing(thandle_t) { return 0; }
toff_t sizeOf(thandle_t h) { return static_cast<Source*>(h)->n; }

int mapAll(thandle_t h, void** base, toff_t* size) {
  auto* s = static_cast<Source*>(h);
  *base = const_cast<uint8_t*>(s->p);  // read only: the file is opened "r"
  *size = s->n;
  return 1;
}

void unmapNothing(thandle_t, void*, toff_t) {}

int quiet(TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct File {
  TIFF* t = nullptr;
  ~File() {
    if (t) TIFFClose(t);
  }
};

TIFF* open(Source* src) {
  static std::once_flag once;
  std::call_once(once, [] {
    // Messages from code paths without a per-file handler.
    TIFFSetErrorHandler(nullptr);
    TIFFSetWarningHandler(nullptr);
  });
  TIFFOpenOptions* opts = TIFFOpenOptionsAlloc();
  if (!opts) return nullptr;
  TIFFOpenOptionsSetErrorHandlerExtR(opts, quiet, nullptr);
  TIFFOpenOptionsSetWarningHandlerExtR(opts, quiet, nullptr);
  // Bounds libtiff's own buffers (strips, tiles, tables) on hostile files: a
  // one-strip file of the largest size at 16 bits a sample fits (229 MiB),
  // so a decode never takes more than the picture plus 256 MiB.
  TIFFOpenOptionsSetMaxSingleMemAlloc(opts, tmsize_t(256) << 20);
  TIFF* t = TIFFClientOpenExt("memory", "r", src, readBytes, writeNothing, seekTo, closeNothing, sizeOf, mapAll,
                              unmapNothing, opts);
  TIFFOpenOptionsFree(opts);
  return t;
}

}  // namespace

Result<Header> detail::probeTiff(In b) {
  const uint8_t* p = b.data();
  uint64_t n = b.size();
  if (n < 8) return refuse();
  bool le = p[0] == 'I';
  auto u16 = [&](uint64_t at) { return le ? le16(p + at) : be16(p + at); };
  auto u32 = [&](uint64_t at) { return le ? le32(p + at) : be32(p + at); };
  auto u64 = [&](uint64_t at) { return le ? le64(p + at) : be64(p + at); };
  bool big = u16(2) == 43;
  if (big && n < 16) return refuse();
  uint64_t ifd = big ? u64(8) : u32(4);
  uint64_t countBytes = big ? 8 : 2, entryBytes = big ? 20 : 12;
  if (ifd > n || n - ifd < countBytes) return refuse();
  uint64_t entries = big ? u64(ifd) : u16(ifd);
  if (entries > (n - ifd - countBytes) / entryBytes) return refuse();
  int64_t w = -1, h = -1;
  for (uint64_t i = 0; i < entries; i++) {
    uint64_t e = ifd + countBytes + i * entryBytes;
    uint16_t tag = u16(e), type = u16(e + 2);
    uint64_t count = big ? u64(e + 4) : u32(e + 4), value = e + (big ? 12 : 8);
    if ((tag != 256 && tag != 257) || count != 1) continue;
    int64_t v = -1;
    if (type == 3) v = u16(value);
    else if (type == 4) v = u32(value);
    else if (type == 16 && big) v = int64_t(u64(value));  // 8 bytes fit in an entry only in BigTIFF
    (tag == 256 ? w : h) = v;
  }
  return sized(Format::tiff, w, h);
}

Result<Image> detail::decodeTiff(In b) {
  Source src{b.data(), b.size(), 0};
  File f;
  f.t = open(&src);
  if (!f.t) return refuse();
  uint32_t w = 0, h = 0;
  if (!TIFFGetField(f.t, TIFFTAG_IMAGEWIDTH, &w) || !TIFFGetField(f.t, TIFFTAG_IMAGELENGTH, &h) || !sizeOk(w, h))
    return refuse();
  char msg[1024];
  if (!TIFFRGBAImageOK(f.t, msg)) return refuse();
  Image im(static_cast<int>(w), static_cast<int>(h));
  // The raster is w * h 32-bit words with R in the low byte.
  auto* raster = reinterpret_cast<uint32_t*>(im.px.data());
  if (!TIFFReadRGBAImageOriented(f.t, w, h, raster, ORIENTATION_TOPLEFT, 1)) return refuse();
  uint8_t* px = im.px.data();
  for (size_t i = 0, n = size_t(w) * h; i < n; i++, px += 4) {
    uint32_t v;
    std::memcpy(&v, px, 4);
    px[0] = uint8_t(TIFFGetR(v));
    px[1] = uint8_t(TIFFGetG(v));
    px[2] = uint8_t(TIFFGetB(v));
    px[3] = uint8_t(TIFFGetA(v));
  }
  // Associated alpha stored by other programs may exceed its alpha.
  clampToAlpha(im.px.data(), size_t(w) * h);
  return im;
}

}  // namespace tarn::codec
