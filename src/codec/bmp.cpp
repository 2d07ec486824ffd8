// BMP reader. Headers: core (12 bytes), info (40), OS/2 2.x (64), V2 (52),
// V3 (56), V4 (108) and V5 (124). Pixels: 1, 2, 4 and 8-bit palettes,
// uncompressed or RLE8/RLE4; 16 bits (5-5-5 or bit fields); 24 bits; 32 bits
// (plain, bit fields or alpha bit fields). Bottom-up or top-down rows.
//
// Hostile input: every offset and length is checked against the buffer with
// 64-bit arithmetic before it is used, and each RLE step consumes input, so
// decoding ends after at most a few hundred pixel writes per input byte.
#include <algorithm>
#include <bit>

#include "codec/formats.h"

namespace tarn::codec {

using namespace detail;

namespace {

enum : uint32_t { kRgb = 0, kRle8 = 1, kRle4 = 2, kBitfields = 3, kAlphaBitfields = 6 };

struct Info {
  int64_t w = 0, h = 0;
  bool topDown = false;
  int bpp = 0;
  uint32_t compression = kRgb;
  uint64_t dataOffset = 0, paletteOffset = 0;
  uint32_t paletteEntry = 4, colorsUsed = 0;
  uint32_t masks[4] = {};  // R, G, B, A as stored; used with bit fields only
};

Result<Info> readInfo(In b) {
  const uint8_t* p = b.data();
  uint64_t n = b.size();
  if (n < 18 || p[0] != 'B' || p[1] != 'M') return refuse();
  Info f;
  f.dataOffset = le32(p + 10);
  uint64_t hs = le32(p + 14);
  if (hs == 12) {
    if (n < 26) return refuse();
    f.w = le16(p + 18);
    f.h = le16(p + 20);
    f.bpp = le16(p + 24);
    f.paletteEntry = 3;
    f.paletteOffset = 26;
    return f;
  }
  if (hs != 40 && hs != 52 && hs != 56 && hs != 64 && hs != 108 && hs != 124) return refuse();
  if (n < 14 + hs) return refuse();
  int32_t h = int32_t(le32(p + 22));
  f.w = int32_t(le32(p + 18));
  f.topDown = h < 0;
  f.h = h < 0 ? -int64_t(h) : int64_t(h);
  f.bpp = le16(p + 28);
  f.compression = le32(p + 30);
  f.colorsUsed = le32(p + 46);
  // OS/2 2.x headers reuse compression numbers 3 and 4 for other codings.
  if (hs == 64 && f.compression > kRle4) return refuse();
  int masks = 0;
  uint64_t extra = 0;
  if (hs >= 52 && hs != 64) {
    masks = hs >= 56 ? 4 : 3;
  } else if (hs == 40 && (f.compression == kBitfields || f.compression == kAlphaBitfields)) {
    masks = f.compression == kAlphaBitfields ? 4 : 3;
    extra = 4 * uint64_t(masks);  // the masks follow the 40-byte header
    if (n < 54 + extra) return refuse();
  }
  for (int i = 0; i < masks; i++) f.masks[i] = le32(p + 54 + 4 * i);
  f.paletteOffset = 14 + hs + extra;
  return f;
}

// One colour channel given by a bit mask, scaled to 8 bits.
struct Channel {
  uint32_t mask = 0;
  int shift = 0;
  uint64_t max = 0;
  explicit Channel(uint32_t m) : mask(m), shift(m ? std::countr_zero(m) : 0), max(m ? m >> shift : 0) {}
  bool present() const { return max != 0; }
  uint8_t get(uint32_t v) const {
    uint64_t x = (v & mask) >> shift;
    if (max == 255) return uint8_t(x);
    return max ? uint8_t((x * 255 + max / 2) / max) : 0;
  }
};

struct Palette {
  RGBA c[256];
};

Result<Palette> readPalette(In b, const Info& f) {
  Palette pal;
  for (auto& c : pal.c) c = {0, 0, 0, 255};  // indices past the table read as black
  uint64_t count = uint64_t(1) << f.bpp;
  if (f.colorsUsed) count = std::min<uint64_t>(count, f.colorsUsed);
  if (f.dataOffset > f.paletteOffset)
    count = std::min<uint64_t>(count, (f.dataOffset - f.paletteOffset) / f.paletteEntry);
  if (f.paletteOffset + count * f.paletteEntry > b.size()) return refuse();
  const uint8_t* p = b.data() + f.paletteOffset;
  for (uint64_t i = 0; i < count; i++, p += f.paletteEntry) pal.c[i] = {p[2], p[1], p[0], 255};
  return pal;
}

uint8_t* outRow(Image& im, const Info& f, int64_t fileRow) {
  return im.row(int(f.topDown ? fileRow : f.h - 1 - fileRow));
}

void put(uint8_t* o, RGBA c) {
  o[0] = c.R;
  o[1] = c.G;
  o[2] = c.B;
  o[3] = c.A;
}

// RLE8 / RLE4: pixels not written stay transparent. The data must reach its
// end-of-bitmap code or finish the last row.
bool decodeRle(In b, const Info& f, const Palette& pal, Image& im) {
  const uint8_t* p = b.data();
  uint64_t n = b.size(), pos = f.dataOffset;
  bool rle8 = f.compression == kRle8;
  int64_t x = 0, y = 0;
  auto pixel = [&](int idx) {
    if (x < f.w && y < f.h) put(outRow(im, f, y) + x * 4, pal.c[idx]);
    x++;
  };
  for (;;) {
    if (y >= f.h) return true;
    if (pos + 2 > n) return false;
    uint8_t count = p[pos], v = p[pos + 1];
    pos += 2;
    if (count > 0) {  // a run of `count` pixels
      int k = int(std::clamp<int64_t>(f.w - x, 0, count));
      for (int i = 0; i < k; i++) pixel(rle8 ? v : (i & 1) ? v & 15 : v >> 4);
      x += count - k;
    } else if (v == 0) {  // end of line
      x = 0;
      y++;
    } else if (v == 1) {  // end of bitmap
      return true;
    } else if (v == 2) {  // delta
      if (pos + 2 > n) return false;
      x += p[pos];
      y += p[pos + 1];
      pos += 2;
    } else {  // `v` literal pixels, padded to an even byte count
      uint64_t bytes = rle8 ? v : (v + 1u) / 2;
      if (pos + bytes > n) return false;
      for (int i = 0; i < v; i++) {
        uint8_t q = p[pos + (rle8 ? i : i / 2)];
        pixel(rle8 ? q : (i & 1) ? q & 15 : q >> 4);
      }
      pos = std::min(n, pos + ((bytes + 1) & ~uint64_t(1)));
    }
  }
}

uint64_t strideOf(const Info& f) { return (uint64_t(f.w) * f.bpp + 31) / 32 * 4; }

// Whether the buffer holds every row (the last one may lack its padding).
bool rowsFit(In b, const Info& f) {
  uint64_t rowBytes = (uint64_t(f.w) * f.bpp + 7) / 8;
  return f.dataOffset <= b.size() && strideOf(f) * uint64_t(f.h - 1) + rowBytes <= b.size() - f.dataOffset;
}

void decodeRows(In b, const Info& f, const Palette* pal, Image& im) {
  uint64_t stride = strideOf(f);

  bool bitfields = f.compression == kBitfields || f.compression == kAlphaBitfields;
  uint32_t r = 0, g = 0, bl = 0, a = 0;
  if (bitfields) {
    r = f.masks[0], g = f.masks[1], bl = f.masks[2], a = f.masks[3];
  } else if (f.bpp == 16) {
    r = 0x7c00, g = 0x03e0, bl = 0x001f;
  } else if (f.bpp == 32) {
    r = 0xff0000, g = 0xff00, bl = 0xff, a = 0xff000000;
  }
  Channel cr(r), cg(g), cb(bl), ca(a);
  bool anyAlpha = false;

  for (int64_t y = 0; y < f.h; y++) {
    const uint8_t* s = b.data() + f.dataOffset + stride * uint64_t(y);
    uint8_t* o = outRow(im, f, y);
    for (int64_t x = 0; x < f.w; x++, o += 4) {
      if (f.bpp <= 8) {
        uint64_t bit = uint64_t(x) * f.bpp;
        int idx = (s[bit / 8] >> (8 - f.bpp - int(bit % 8))) & ((1 << f.bpp) - 1);
        put(o, pal->c[idx]);
      } else if (f.bpp == 24) {
        put(o, {s[x * 3 + 2], s[x * 3 + 1], s[x * 3], 255});
      } else {
        uint32_t v = f.bpp == 16 ? le16(s + x * 2) : le32(s + x * 4);
        uint8_t al = ca.present() ? ca.get(v) : 255;
        anyAlpha |= al != 0;
        put(o, {cr.get(v), cg.get(v), cb.get(v), al});
      }
    }
  }
  size_t pixels = im.px.size() / 4;
  if (ca.present() && !anyAlpha) {
    // An alpha channel that is zero everywhere is unused padding.
    for (size_t i = 0; i < pixels; i++) im.px[i * 4 + 3] = 255;
  } else if (ca.present()) {
    premultiply(im.px.data(), pixels);
  }
}

}  // namespace

Result<Header> detail::probeBmp(In b) {
  auto f = readInfo(b);
  if (!f) return std::unexpected(f.error());
  return sized(Format::bmp, f->w, f->h);
}

Result<Image> detail::decodeBmp(In b) {
  auto f = readInfo(b);
  if (!f || !sizeOk(f->w, f->h)) return refuse();
  int bpp = f->bpp;
  uint32_t c = f->compression;
  bool ok = ((bpp == 1 || bpp == 2 || bpp == 4 || bpp == 8) && c == kRgb) || (bpp == 8 && c == kRle8) ||
            (bpp == 4 && c == kRle4) || (bpp == 16 && (c == kRgb || c == kBitfields || c == kAlphaBitfields)) ||
            (bpp == 24 && c == kRgb) || (bpp == 32 && (c == kRgb || c == kBitfields || c == kAlphaBitfields));
  if (!ok) return refuse();
  Palette pal;
  if (bpp <= 8) {
    auto p = readPalette(b, *f);
    if (!p) return std::unexpected(p.error());
    pal = *p;
  }
  bool rle = c == kRle8 || c == kRle4;
  if (!rle && !rowsFit(b, *f)) return refuse();
  Image im(int(f->w), int(f->h));
  if (rle && !decodeRle(b, *f, pal, im)) return refuse();
  if (!rle) decodeRows(b, *f, &pal, im);
  return im;
}

}  // namespace tarn::codec
