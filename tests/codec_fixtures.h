#pragma once
// Small image files of every format the codecs read, built in memory by the
// tests themselves (with the system libraries' writers or by hand), and the
// expected pixels they hold.
#include <cstdio>  // jpeglib.h needs FILE and size_t
#include <functional>
#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>
#include <unistd.h>
#include <webp/encode.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "codec/codec.h"

namespace codec_fixtures {

using tarn::ByteVec;
using tarn::Image;
using tarn::RGBA;

// The premultiplied image of straight pixels, rows top to bottom.
inline Image premultiplied(int w, int h, const std::vector<RGBA>& straight) {
  Image im(w, h);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) im.set(x, y, straight[size_t(y) * size_t(w) + size_t(x)]);
  tarn::codec::premultiply(im.px.data(), size_t(w) * size_t(h));
  return im;
}

// A straight-alpha test picture; with `alpha` some pixels are clear or
// partly covered, otherwise all are opaque.
inline std::vector<RGBA> samplePixels(int w, int h, bool alpha) {
  static const uint8_t alphas[] = {255, 0, 128, 255, 1, 254, 255};
  std::vector<RGBA> v;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++)
      v.push_back({uint8_t(x * 37 + y * 11), uint8_t(200 - x * 13 + y * 7), uint8_t(x * y * 29 + 5),
                   alpha ? alphas[(x + y * 3) % 7] : uint8_t(255)});
  return v;
}

inline ByteVec straightBytes(const std::vector<RGBA>& px) {
  ByteVec b;
  for (auto c : px) b.insert(b.end(), {c.R, c.G, c.B, c.A});
  return b;
}

// ---- PNG written by libpng, any colour type -------------------------------

struct PngLayout {
  int w, h, colorType, depth;
  bool interlace = false;
  std::vector<png_color> palette = {};
  std::vector<png_byte> trnsAlpha = {};  // palette alphas
  int trnsGrey = -1;                     // grey value that is transparent
  ByteVec rows = {};                     // packed rows, top to bottom
  bool text = false;                     // add plain and compressed text chunks
};

inline void pngAppend(png_structp png, png_bytep d, size_t n) {
  auto* v = static_cast<ByteVec*>(png_get_io_ptr(png));
  v->insert(v->end(), d, d + n);
}

inline ByteVec writePng(const PngLayout& s) {
  ByteVec out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(png, &out, pngAppend, nullptr);
  png_set_IHDR(png, info, s.w, s.h, s.depth, s.colorType, s.interlace ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (!s.palette.empty()) png_set_PLTE(png, info, s.palette.data(), int(s.palette.size()));
  if (!s.trnsAlpha.empty()) png_set_tRNS(png, info, s.trnsAlpha.data(), int(s.trnsAlpha.size()), nullptr);
  if (s.trnsGrey >= 0) {
    png_color_16 c{};
    c.gray = png_uint_16(s.trnsGrey);
    png_set_tRNS(png, info, nullptr, 0, &c);
  }
  if (s.text) {
    static char key[] = "Comment", plain[] = "made by the tests", packed[] = "compressed text";
    png_text t[2] = {};
    t[0].compression = PNG_TEXT_COMPRESSION_NONE, t[0].key = key, t[0].text = plain;
    t[1].compression = PNG_TEXT_COMPRESSION_zTXt, t[1].key = key, t[1].text = packed;
    png_set_text(png, info, t, 2);
  }
  png_write_info(png, info);
  size_t stride = s.rows.size() / size_t(s.h);
  std::vector<png_bytep> rows;
  for (int y = 0; y < s.h; y++) rows.push_back(const_cast<png_bytep>(s.rows.data() + stride * size_t(y)));
  png_write_image(png, rows.data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

// ---- GIF written by giflib ------------------------------------------------

struct GifFrame {
  int left, top, w, h;
  bool interlace = false;
  int transparent = -1;
  std::vector<uint8_t> indices = {};  // rows top to bottom
};

inline int gifAppend(GifFileType* g, const GifByteType* d, int n) {
  auto* v = static_cast<ByteVec*>(g->UserData);
  v->insert(v->end(), d, d + n);
  return n;
}

inline ByteVec writeGif(int sw, int sh, const std::vector<GifColorType>& colours, const std::vector<GifFrame>& frames) {
  ByteVec out;
  int err = 0;
  GifFileType* g = EGifOpen(&out, gifAppend, &err);
  EGifSetGifVersion(g, true);
  ColorMapObject* map = GifMakeMapObject(int(colours.size()), colours.data());
  EGifPutScreenDesc(g, sw, sh, 8, 0, map);
  for (auto& f : frames) {
    if (f.transparent >= 0) {
      uint8_t gcb[4] = {1, 0, 0, uint8_t(f.transparent)};
      EGifPutExtension(g, GRAPHICS_EXT_FUNC_CODE, 4, gcb);
    }
    EGifPutImageDesc(g, f.left, f.top, f.w, f.h, f.interlace, nullptr);
    std::vector<int> order;
    if (f.interlace) {
      for (int p : {0, 4, 2, 1})
        for (int y = p; y < f.h; y += (p == 0 || p == 4) ? 8 : p == 2 ? 4 : 2) order.push_back(y);
    } else {
      for (int y = 0; y < f.h; y++) order.push_back(y);
    }
    for (int y : order) EGifPutLine(g, const_cast<GifPixelType*>(f.indices.data() + size_t(y) * size_t(f.w)), f.w);
  }
  EGifCloseFile(g, &err);
  GifFreeMapObject(map);
  return out;
}

// ---- TIFF written by libtiff to a temporary file --------------------------

struct TiffLayout {
  int w, h, spp, bps, photometric, compression = COMPRESSION_NONE;
  int extra = -1;  // EXTRASAMPLE_* of the last sample, or none
  bool planar = false;
  std::vector<uint16_t> map = {};  // palette: 3 * 2^bps entries
  ByteVec rows = {};               // contiguous samples, rows top to bottom
  bool bigEndian = false;
};

inline ByteVec readFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return ByteVec(std::istreambuf_iterator<char>(f), {});
}

inline ByteVec writeTiff(const TiffLayout& s) {
  std::string path = testing::TempDir() + "codec_fixture_" + std::to_string(getpid()) + ".tif";
  TIFF* t = TIFFOpen(path.c_str(), s.bigEndian ? "wb" : "wl");
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, uint32_t(s.w));
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, uint32_t(s.h));
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, uint16_t(s.spp));
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, uint16_t(s.bps));
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, uint16_t(s.photometric));
  TIFFSetField(t, TIFFTAG_COMPRESSION, uint16_t(s.compression));
  TIFFSetField(t, TIFFTAG_PLANARCONFIG, uint16_t(s.planar ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG));
  TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, uint32_t(2));
  if (s.extra >= 0) {
    uint16_t e = uint16_t(s.extra);
    TIFFSetField(t, TIFFTAG_EXTRASAMPLES, uint16_t(1), &e);
  }
  if (!s.map.empty()) {
    size_t n = s.map.size() / 3;
    TIFFSetField(t, TIFFTAG_COLORMAP, s.map.data(), s.map.data() + n, s.map.data() + 2 * n);
  }
  size_t sampleBytes = size_t(s.bps) / 8, rowBytes = (size_t(s.w) * s.spp * s.bps + 7) / 8;
  // Separate planes are written one whole plane after the other.
  for (int c = 0; c < (s.planar ? s.spp : 1); c++)
    for (int y = 0; y < s.h; y++) {
      const uint8_t* row = s.rows.data() + rowBytes * size_t(y);
      ByteVec plane;
      for (int x = 0; s.planar && x < s.w; x++) {
        const uint8_t* p = row + (size_t(x) * s.spp + c) * sampleBytes;
        plane.insert(plane.end(), p, p + sampleBytes);
      }
      TIFFWriteScanline(t, s.planar ? plane.data() : const_cast<uint8_t*>(row), uint32_t(y), uint16_t(c));
    }
  TIFFClose(t);
  ByteVec b = readFile(path);
  std::remove(path.c_str());
  return b;
}

// ---- WebP ------------------------------------------------------------------

inline ByteVec writeWebpLossless(int w, int h, const std::vector<RGBA>& straight) {
  ByteVec px = straightBytes(straight);
  uint8_t* out = nullptr;
  size_t n = WebPEncodeLosslessRGBA(px.data(), w, h, w * 4, &out);
  ByteVec b(out, out + n);
  WebPFree(out);
  return b;
}

// ---- Byte-level builders ----------------------------------------------------

// A JPEG written by libjpeg: w x h pixels of `components` samples in
// `space`; byte i of row y is sample(i, y). fullSampling keeps every
// component at full resolution (4:4:4).
struct JpegLayout {
  int w = 0, h = 0;
  J_COLOR_SPACE space = JCS_RGB;
  int components = 3;
  int quality = 75;
  bool progressive = false;
  bool fullSampling = false;
};

inline ByteVec writeJpeg(const JpegLayout& l, const std::function<uint8_t(size_t, int)>& sample) {
  jpeg_compress_struct c{};
  jpeg_error_mgr err{};
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* buf = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &buf, &size);
  c.image_width = JDIMENSION(l.w);
  c.image_height = JDIMENSION(l.h);
  c.input_components = l.components;
  c.in_color_space = l.space;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, l.quality, TRUE);
  if (l.fullSampling)
    for (int i = 0; i < c.num_components; i++) c.comp_info[i].h_samp_factor = c.comp_info[i].v_samp_factor = 1;
  if (l.progressive) jpeg_simple_progression(&c);
  jpeg_start_compress(&c, TRUE);
  std::vector<uint8_t> row(size_t(l.w * l.components));
  while (c.next_scanline < c.image_height) {
    for (size_t i = 0; i < row.size(); i++) row[i] = sample(i, int(c.next_scanline));
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&c, &r, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  ByteVec out(buf, buf + size);
  free(buf);
  return out;
}

inline void putLE(ByteVec& b, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; i++) b.push_back(uint8_t(v >> (8 * i)));
}
inline void putBE(ByteVec& b, uint64_t v, int bytes) {
  for (int i = bytes - 1; i >= 0; i--) b.push_back(uint8_t(v >> (8 * i)));
}

// A BMP file: file header, a DIB header of `headerSize` bytes, the bit
// field masks after a 40-byte header when given, the palette (4 bytes an
// entry, 3 for the 12-byte core header) and the pixel bytes.
struct BmpLayout {
  int headerSize = 40;
  int w = 0, h = 0;  // negative h: rows top to bottom
  int bpp = 24;
  uint32_t compression = 0;
  std::vector<uint32_t> masks = {};  // R, G, B[, A]
  std::vector<RGBA> palette = {};
  ByteVec pixels = {};
};

inline ByteVec writeBmp(const BmpLayout& s) {
  ByteVec dib;
  if (s.headerSize == 12) {
    putLE(dib, 12, 4);
    putLE(dib, uint32_t(s.w), 2);
    putLE(dib, uint32_t(s.h), 2);
    putLE(dib, 1, 2);
    putLE(dib, uint32_t(s.bpp), 2);
  } else {
    putLE(dib, uint32_t(s.headerSize), 4);
    putLE(dib, uint32_t(s.w), 4);
    putLE(dib, uint32_t(s.h), 4);
    putLE(dib, 1, 2);
    putLE(dib, uint32_t(s.bpp), 2);
    putLE(dib, s.compression, 4);
    putLE(dib, s.pixels.size(), 4);
    putLE(dib, 2835, 4);
    putLE(dib, 2835, 4);
    putLE(dib, s.palette.size(), 4);
    putLE(dib, 0, 4);
    // V2 and later headers hold the masks at offset 40; a 40-byte header
    // is followed by them.
    bool inHeader = s.headerSize >= 52 && s.headerSize != 64;
    if (inHeader)
      for (size_t i = 0; i < 4 && 40 + 4 * int(i) < s.headerSize; i++) putLE(dib, i < s.masks.size() ? s.masks[i] : 0, 4);
    dib.resize(size_t(s.headerSize), 0);
    if (!inHeader)
      for (uint32_t m : s.masks) putLE(dib, m, 4);
  }
  for (auto c : s.palette) {
    dib.insert(dib.end(), {c.B, c.G, c.R});
    if (s.headerSize != 12) dib.push_back(0);
  }
  ByteVec b = {'B', 'M'};
  putLE(b, 14 + dib.size() + s.pixels.size(), 4);
  putLE(b, 0, 4);
  putLE(b, 14 + dib.size(), 4);
  b.insert(b.end(), dib.begin(), dib.end());
  b.insert(b.end(), s.pixels.begin(), s.pixels.end());
  return b;
}

// A PSD file with the given sections and image data (after the compression
// word). The optional section bytes are filler that a reader must skip.
struct PsdLayout {
  int w = 0, h = 0, channels = 3, depth = 8, mode = 3, compression = 0;
  ByteVec modeData = {}, resources = {}, layers = {};
  ByteVec data = {};
};

inline ByteVec writePsd(const PsdLayout& s) {
  ByteVec b = {'8', 'B', 'P', 'S', 0, 1, 0, 0, 0, 0, 0, 0};
  putBE(b, uint32_t(s.channels), 2);
  putBE(b, uint32_t(s.h), 4);
  putBE(b, uint32_t(s.w), 4);
  putBE(b, uint32_t(s.depth), 2);
  putBE(b, uint32_t(s.mode), 2);
  for (const ByteVec* sec : {&s.modeData, &s.resources, &s.layers}) {
    putBE(b, sec->size(), 4);
    b.insert(b.end(), sec->begin(), sec->end());
  }
  putBE(b, uint32_t(s.compression), 2);
  b.insert(b.end(), s.data.begin(), s.data.end());
  return b;
}

// Channel planes of straight pixels, as a PSD stores them raw.
inline ByteVec psdPlanes(const std::vector<RGBA>& px, int channels) {
  ByteVec b;
  for (int c = 0; c < channels; c++)
    for (auto p : px) b.push_back(c == 0 ? p.R : c == 1 ? p.G : c == 2 ? p.B : p.A);
  return b;
}

}  // namespace codec_fixtures
