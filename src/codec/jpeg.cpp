// JPEG through libjpeg-turbo, in memory. Errors leave libjpeg by longjmp
// into the guarded step that is running (never exit()); a truncated stream
// counts as an error, other corrupt-data warnings are tolerated as libjpeg
// tolerates them. Grey and YCbCr decode straight to RGBA; CMYK and YCCK are
// converted here (Adobe files store the inks inverted).
#include <cstdio>  // jpeglib.h needs FILE
#include <jerror.h>
#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <vector>

#include "codec/formats.h"

namespace tarn::codec {

using namespace detail;

namespace {

// A hostile progressive stream can repeat scans without end; real files use
// a handful.
constexpr int kMaxScans = 500;

struct Guard {
  jpeg_error_mgr mgr;
  jmp_buf jump;
};

[[noreturn]] void onError(j_common_ptr c) { longjmp(reinterpret_cast<Guard*>(c->err)->jump, 1); }

void onMessage(j_common_ptr c, int level) {
  if (level < 0 && c->err->msg_code == JWRN_JPEG_EOF) longjmp(reinterpret_cast<Guard*>(c->err)->jump, 1);
}

void onProgress(j_common_ptr c) {
  if (c->is_decompressor && reinterpret_cast<j_decompress_ptr>(c)->input_scan_number > kMaxScans)
    longjmp(reinterpret_cast<Guard*>(c->err)->jump, 1);
}

void initGuard(Guard& g) {
  jpeg_std_error(&g.mgr);
  g.mgr.error_exit = onError;
  g.mgr.emit_message = onMessage;
}

struct Decoder {
  jpeg_decompress_struct d{};
  Guard g{};
  jpeg_progress_mgr progress{};
  bool created = false;
  bool cmyk = false;
  ~Decoder() {
    if (created) jpeg_destroy_decompress(&d);
  }
};

bool readHeader(Decoder& j, In b) {
  if (setjmp(j.g.jump)) return false;
  jpeg_create_decompress(&j.d);
  j.created = true;
  j.progress.progress_monitor = onProgress;
  j.d.progress = &j.progress;
  jpeg_mem_src(&j.d, b.data(), static_cast<unsigned long>(b.size()));
  if (jpeg_read_header(&j.d, TRUE) != JPEG_HEADER_OK) return false;
  j.cmyk = j.d.jpeg_color_space == JCS_CMYK || j.d.jpeg_color_space == JCS_YCCK;
  j.d.out_color_space = j.cmyk ? JCS_CMYK : JCS_EXT_RGBA;
  return true;
}

// Decodes into im; CMYK rows go through `ink` (w * 4 bytes) first.
bool readRows(Decoder& j, Image& im, uint8_t* ink) {
  if (setjmp(j.g.jump)) return false;
  jpeg_start_decompress(&j.d);
  if (j.d.output_width != unsigned(im.w) || j.d.output_height != unsigned(im.h) || j.d.output_components != 4)
    return false;
  bool inverted = j.d.saw_Adobe_marker;
  while (j.d.output_scanline < j.d.output_height) {
    int y = int(j.d.output_scanline);
    JSAMPROW row = j.cmyk ? ink : im.row(y);
    if (jpeg_read_scanlines(&j.d, &row, 1) != 1) return false;
    if (!j.cmyk) continue;
    uint8_t* o = im.row(y);
    for (int x = 0; x < im.w; x++, o += 4) {
      const uint8_t* p = ink + size_t(x) * 4;
      int k = inverted ? p[3] : 255 - p[3];
      for (int c = 0; c < 3; c++) {
        int v = inverted ? p[c] : 255 - p[c];
        o[c] = uint8_t((v * k + 127) / 255);
      }
      o[3] = 255;
    }
  }
  jpeg_finish_decompress(&j.d);
  return true;
}

struct Encoder {
  jpeg_compress_struct c{};
  Guard g{};
  bool created = false;
  unsigned char* buf = nullptr;
  unsigned long size = 0;
  ~Encoder() {
    if (created) jpeg_destroy_compress(&c);
    std::free(buf);
  }
};

bool writeAll(Encoder& e, const Image& im, int quality, uint8_t* rgb) {
  if (setjmp(e.g.jump)) return false;
  jpeg_create_compress(&e.c);
  e.created = true;
  jpeg_mem_dest(&e.c, &e.buf, &e.size);
  e.c.image_width = JDIMENSION(im.w);
  e.c.image_height = JDIMENSION(im.h);
  e.c.input_components = 3;
  e.c.in_color_space = JCS_RGB;
  jpeg_set_defaults(&e.c);
  jpeg_set_quality(&e.c, quality, TRUE);
  // 4:2:0: full-resolution luma, chroma halved both ways.
  e.c.comp_info[0].h_samp_factor = 2;
  e.c.comp_info[0].v_samp_factor = 2;
  for (int i = 1; i < 3; i++) e.c.comp_info[i].h_samp_factor = e.c.comp_info[i].v_samp_factor = 1;
  jpeg_start_compress(&e.c, TRUE);
  while (e.c.next_scanline < e.c.image_height) {
    // Premultiplied over white: c + (255 - a).
    const uint8_t* p = im.row(int(e.c.next_scanline));
    for (int x = 0; x < im.w; x++, p += 4) {
      int white = 255 - p[3];
      for (int c = 0; c < 3; c++) rgb[x * 3 + c] = uint8_t(std::min(255, p[c] + white));
    }
    JSAMPROW row = rgb;
    jpeg_write_scanlines(&e.c, &row, 1);
  }
  jpeg_finish_compress(&e.c);
  return true;
}

}  // namespace

Result<Header> detail::probeJpeg(In b) {
  // Walks the markers up to the first start-of-frame.
  size_t i = 2, n = b.size();
  const uint8_t* p = b.data();
  while (i + 4 <= n) {
    if (p[i] != 0xff) {  // stray bytes before a marker, which libjpeg skips too
      i++;
      continue;
    }
    uint8_t m = p[i + 1];
    if (m == 0xff) {  // fill byte
      i++;
      continue;
    }
    if (m == 0x01 || (m >= 0xd0 && m <= 0xd7)) {  // markers without length
      i += 2;
      continue;
    }
    if (m == 0xd9 || m == 0xda) return refuse();  // image data before a frame
    size_t len = be16(p + i + 2);
    if (len < 2) return refuse();
    bool sof = m >= 0xc0 && m <= 0xcf && m != 0xc4 && m != 0xc8 && m != 0xcc;
    if (sof) {
      if (len < 7 || i + 9 > n) return refuse();
      return sized(Format::jpeg, be16(p + i + 7), be16(p + i + 5));
    }
    i += 2 + len;
  }
  return refuse();
}

Result<Image> detail::decodeJpeg(In b) {
  Decoder j;
  initGuard(j.g);
  j.d.err = &j.g.mgr;
  if (!readHeader(j, b)) return refuse();
  if (!sizeOk(j.d.image_width, j.d.image_height)) return refuse();
  Image im(int(j.d.image_width), int(j.d.image_height));
  std::vector<uint8_t> ink(j.cmyk ? size_t(im.w) * 4 : 0);
  if (!readRows(j, im, ink.data())) return refuse();
  return im;
}

ByteVec encodeJpeg(const Image& im, int quality) {
  if (im.w <= 0 || im.h <= 0 || im.px.size() != size_t(im.w) * size_t(im.h) * 4) return {};
  std::vector<uint8_t> rgb(size_t(im.w) * 3);
  Encoder e;
  initGuard(e.g);
  e.c.err = &e.g.mgr;
  if (!writeAll(e, im, std::clamp(quality, 1, 100), rgb.data())) return {};
  return ByteVec(e.buf, e.buf + e.size);
}

}  // namespace tarn::codec
