// PNG through libpng: any bit depth and colour type decodes to 8-bit RGBA
// (16-bit samples are stripped, gamma is ignored); encoders write 8-bit
// straight RGBA, RGB or grey+alpha. libpng reports errors by longjmp, so
// each guarded step is a small function whose only locals are plain values.
#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstring>
#include <vector>

#include "codec/formats.h"

namespace tarn::codec {

using namespace detail;

namespace {

struct Source {
  const uint8_t* p;
  size_t n, pos;
};

void readBytes(png_structp png, png_bytep out, size_t len) {
  auto* s = static_cast<Source*>(png_get_io_ptr(png));
  if (len > s->n - s->pos) png_error(png, "truncated");
  std::memcpy(out, s->p + s->pos, len);
  s->pos += len;
}

void writeBytes(png_structp png, png_bytep data, size_t len) {
  auto* v = static_cast<ByteVec*>(png_get_io_ptr(png));
  v->insert(v->end(), data, data + len);
}

void flushNothing(png_structp) {}
[[noreturn]] void onError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void onWarning(png_structp, png_const_charp) {}

struct Reader {
  png_structp png = nullptr;
  png_infop info = nullptr;
  Source src{};
  png_uint_32 w = 0, h = 0;
  ~Reader() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

// Reads the chunks up to the image data and sets the transforms to RGBA8.
bool readHeader(Reader& r) {
  if (setjmp(png_jmpbuf(r.png))) return false;
  png_set_read_fn(r.png, &r.src, readBytes);
  png_set_user_limits(r.png, 1000000, 1000000);
  png_set_chunk_cache_max(r.png, 1000);
  png_set_chunk_malloc_max(r.png, 16u << 20);
  // Text, profiles and suggested palettes are never used: skip them unread,
  // which also keeps compressed text from being inflated.
  static const png_byte skipped[] = "iCCP\0iTXt\0sPLT\0tEXt\0zTXt\0eXIf";
  png_set_keep_unknown_chunks(r.png, PNG_HANDLE_CHUNK_NEVER, skipped, 6);
  png_read_info(r.png, r.info);
  int depth = 0, type = 0;
  png_get_IHDR(r.png, r.info, &r.w, &r.h, &depth, &type, nullptr, nullptr, nullptr);
  if (!sizeOk(r.w, r.h)) return false;
  bool trns = png_get_valid(r.png, r.info, PNG_INFO_tRNS) != 0;
  if (type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(r.png);
  if (type == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(r.png);
  if (trns) png_set_tRNS_to_alpha(r.png);
  if (depth == 16) png_set_strip_16(r.png);
  if (!(type & PNG_COLOR_MASK_COLOR)) png_set_gray_to_rgb(r.png);
  if (!(type & PNG_COLOR_MASK_ALPHA) && !trns) png_set_add_alpha(r.png, 0xff, PNG_FILLER_AFTER);
  png_set_interlace_handling(r.png);
  png_read_update_info(r.png, r.info);
  return png_get_rowbytes(r.png, r.info) == size_t(r.w) * 4;
}

bool readRows(Reader& r, png_bytep* rows) {
  if (setjmp(png_jmpbuf(r.png))) return false;
  png_read_image(r.png, rows);
  return true;
}

// What one encoder writes: the PNG colour type, bytes a pixel, and a
// function filling row y.
struct RowSource {
  int w, h, type, channels;
  void (*fill)(const void* obj, int y, uint8_t* row);
  const void* obj;
};

struct Writer {
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~Writer() { png_destroy_write_struct(&png, info ? &info : nullptr); }
};

// The share of bytes equal to the byte above them, over a sample of rows.
double repeatShare(const RowSource& s, uint8_t* a, uint8_t* b) {
  size_t n = size_t(s.w) * size_t(s.channels), same = 0, total = 0;
  for (int y = 1; y < s.h; y += 16) {
    s.fill(s.obj, y - 1, a);
    s.fill(s.obj, y, b);
    for (size_t i = 0; i < n; i++) same += a[i] == b[i];
    total += n;
  }
  return total ? double(same) / double(total) : 1.0;
}

bool writeAll(Writer& wr, const RowSource& s, PngLevel level, bool flat, ByteVec* out, uint8_t* row) {
  if (setjmp(png_jmpbuf(wr.png))) return false;
  png_set_write_fn(wr.png, out, writeBytes, flushNothing);
  if (level == PngLevel::fast) {
    // The Up filter, then zlib's run-length strategy on drawings and masks,
    // where most filtered bytes are zero, and level 1 on everything else
    // (photographs), where run-length coding alone would cost half as much
    // again in size. Both are several times faster than the defaults.
    png_set_filter(wr.png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
    png_set_compression_level(wr.png, 1);
    if (flat) png_set_compression_strategy(wr.png, Z_RLE);
    png_set_compression_buffer_size(wr.png, 1 << 17);
  }
  png_set_IHDR(wr.png, wr.info, png_uint_32(s.w), png_uint_32(s.h), 8, s.type, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(wr.png, wr.info);
  for (int y = 0; y < s.h; y++) {
    s.fill(s.obj, y, row);
    png_write_row(wr.png, row);
  }
  png_write_end(wr.png, wr.info);
  return true;
}

ByteVec encode(const RowSource& s, size_t bytes, PngLevel level) {
  ByteVec out;
  // Nothing for empty images or pixel buffers that do not match the size.
  if (s.w <= 0 || s.h <= 0 || bytes != size_t(s.w) * size_t(s.h) * size_t(s.channels == 2 ? 1 : 4)) return out;
  std::vector<uint8_t> row(size_t(s.w) * size_t(s.channels)), above(row.size());
  // Measured on drawings: three quarters of repeated bytes is where the
  // run-length strategy stops being within about 15% of level 1 in size.
  bool flat = level == PngLevel::fast && repeatShare(s, above.data(), row.data()) >= 0.75;
  Writer wr;
  wr.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, onError, onWarning);
  if (!wr.png) return {};
  wr.info = png_create_info_struct(wr.png);
  if (!wr.info) return {};
  out.reserve(size_t(s.w) * size_t(s.h) / 2 + 1024);
  if (!writeAll(wr, s, level, flat, &out, row.data())) return {};
  return out;
}

}  // namespace

Result<Header> detail::probePng(In b) {
  if (b.size() < 24 || std::memcmp(b.data() + 12, "IHDR", 4) != 0 || be32(b.data() + 8) != 13) return refuse();
  return sized(Format::png, be32(b.data() + 16), be32(b.data() + 20));
}

Result<Image> detail::decodePng(In b) {
  Reader r;
  r.src = {b.data(), b.size(), 0};
  r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, onError, onWarning);
  if (!r.png) return refuse();
  r.info = png_create_info_struct(r.png);
  if (!r.info || !readHeader(r)) return refuse();
  Image im(int(r.w), int(r.h));
  std::vector<png_bytep> rows(r.h);
  for (png_uint_32 y = 0; y < r.h; y++) rows[y] = im.row(int(y));
  if (!readRows(r, rows.data())) return refuse();
  premultiply(im.px.data(), im.px.size() / 4);
  return im;
}

ByteVec encodePng(const Image& im, PngLevel level) {
  RowSource s{im.w, im.h, PNG_COLOR_TYPE_RGB_ALPHA, 4,
              [](const void* o, int y, uint8_t* row) {
                auto& m = *static_cast<const Image*>(o);
                unpremultiplyRow(m.row(y), row, size_t(m.w));
              },
              &im};
  return encode(s, im.px.size(), level);
}

ByteVec encodePngRgb(const Image& im) {
  RowSource s{im.w, im.h, PNG_COLOR_TYPE_RGB, 3,
              [](const void* o, int y, uint8_t* row) {
                auto& m = *static_cast<const Image*>(o);
                const uint8_t* p = m.row(y);
                for (int x = 0; x < m.w; x++, p += 4, row += 3) {
                  row[0] = p[0];
                  row[1] = p[1];
                  row[2] = p[2];
                }
              },
              &im};
  return encode(s, im.px.size(), PngLevel::fast);
}

ByteVec encodeMaskPng(const Mask& m) {
  RowSource s{m.w, m.h, PNG_COLOR_TYPE_GRAY_ALPHA, 2,
              [](const void* o, int y, uint8_t* row) {
                auto& k = *static_cast<const Mask*>(o);
                const uint8_t* a = k.a.data() + size_t(y) * size_t(k.w);
                for (int x = 0; x < k.w; x++, row += 2) {
                  row[0] = 255;
                  row[1] = a[x];
                }
              },
              &m};
  return encode(s, m.a.size(), PngLevel::fast);
}

}  // namespace tarn::codec
