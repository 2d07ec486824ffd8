// Clipboard bitmaps: building the CF_DIBV5 bytes of a copy and reading the
// CF_DIBV5 / CF_DIB bytes the system hands back. Every field read from the
// clipboard is checked with 64-bit arithmetic before it is used.
#include "ui/clipboard.h"

#include <cstring>

#include "codec/codec.h"
#include "ui/host.h"
#include "ui/pixel_ui.h"

namespace tarn {

namespace {
ClipState fresh() {
  ClipState c;
  c.pasteLayer = pasteAsLayer;
  return c;
}
}  // namespace

ClipState clip = fresh();

// Assigning a whole new state also drops the held localClip reference and puts the default paste
// function back.
void resetClip() { clip = fresh(); }

namespace {

constexpr size_t kV5Header = 124;
constexpr uint32_t kBitfields = 3;
constexpr uint32_t kSrgb = 0x73524742;  // 'sRGB'

void put32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v), p[1] = uint8_t(v >> 8), p[2] = uint8_t(v >> 16), p[3] = uint8_t(v >> 24);
}
void put16(uint8_t* p, uint16_t v) { p[0] = uint8_t(v), p[1] = uint8_t(v >> 8); }
uint32_t get32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t get16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

std::unexpected<Err> noBitmap() { return fail(kClipNoBitmap); }

// 32 bits per pixel: the rows as they stand, straight alpha.
Result<Image> read32(std::span<const uint8_t> d, size_t headerSize, int w, int64_t h, int format) {
  uint32_t compression = get32(d.data() + 16);
  // A 40-byte header with bitfields is followed by three 4-byte colour masks, so the pixels start
  // at 40 + 12 = 52. Longer headers are taken to hold the masks themselves.
  size_t start = headerSize == 40 && compression == kBitfields ? 52 : headerSize;
  int64_t rows = h < 0 ? -h : h;
  uint64_t need = uint64_t(w) * uint64_t(rows) * 4;
  // start is compared first because the subtraction is unsigned and would wrap if start were past
  // the end.
  if (start > d.size() || d.size() - start < need) return noBitmap();
  // Offset 52 is the alpha mask of a V5 header. Without one the fourth byte means nothing and
  // often holds 0, so the pixels are made opaque instead.
  bool alpha = format == kClipDibV5 && headerSize >= kV5Header && get32(d.data() + 52) != 0;
  Image im(w, int(rows));
  for (int64_t y = 0; y < rows; y++) {
    const uint8_t* src = d.data() + start + size_t(y) * size_t(w) * 4;
    // A positive height means bottom-up rows: with 3 rows, source row 0 lands in image row 2. A
    // negative height keeps the order.
    uint8_t* dst = im.row(int(h > 0 ? rows - 1 - y : y));
    for (int x = 0; x < w; x++, src += 4, dst += 4) {
      dst[0] = src[2], dst[1] = src[1], dst[2] = src[0];
      dst[3] = alpha ? src[3] : 255;
    }
  }
  // Must follow the channel copy: images hold premultiplied colour, while the clipboard rows are
  // straight alpha.
  codec::premultiply(im.px.data(), im.px.size() / 4);
  return im;
}

// 24 bits per pixel: a BMP file header in front and the BMP decoder.
Result<Image> read24(std::span<const uint8_t> d, size_t headerSize) {
  ByteVec file(14 + d.size());
  file[0] = 'B', file[1] = 'M';
  put32(file.data() + 2, uint32_t(file.size()));
  // The pixel offset counts from the start of the file, so a 40-byte header gives 54.
  put32(file.data() + 10, uint32_t(headerSize + 14));
  std::memcpy(file.data() + 14, d.data(), d.size());
  auto im = codec::decode(file);
  if (!im) return noBitmap();
  return im;
}

}  // namespace

ByteVec buildDibV5(const Image& im) {
  size_t w = size_t(im.w), h = size_t(im.h);
  // The zero fill stands for every header field not written below. A 2 x 2 image takes 124 + 16 =
  // 140 bytes.
  ByteVec out(kV5Header + 4 * w * h, 0);
  uint8_t* p = out.data();
  put32(p + 0, uint32_t(kV5Header));
  put32(p + 4, uint32_t(w));
  put32(p + 8, uint32_t(h));  // positive: rows bottom-up
  put16(p + 12, 1);
  put16(p + 14, 32);
  put32(p + 16, kBitfields);
  put32(p + 20, uint32_t(4 * w * h));
  // Read as little-endian words, these masks put blue in the first byte, then green, red and
  // alpha, the order the loop below writes.
  put32(p + 40, 0x00FF0000);
  put32(p + 44, 0x0000FF00);
  put32(p + 48, 0x000000FF);
  put32(p + 52, 0xFF000000);
  put32(p + 56, kSrgb);
  // A scratch row, since unpremultiply works in place and the source image must stay as it is.
  ByteVec row(4 * w);
  for (size_t y = 0; y < h; y++) {
    std::memcpy(row.data(), im.row(int(y)), row.size());
    codec::unpremultiply(row.data(), w);
    uint8_t* dst = p + kV5Header + 4 * w * (h - y - 1);
    for (size_t x = 0; x < w; x++) {
      const uint8_t* s = row.data() + 4 * x;
      dst[4 * x + 0] = s[2], dst[4 * x + 1] = s[1], dst[4 * x + 2] = s[0], dst[4 * x + 3] = s[3];
    }
  }
  return out;
}

Result<Image> parseDib(std::span<const uint8_t> d, int format) {
  // The lower limit of 40 bytes makes the fixed offsets read below valid before the header's own
  // size is known.
  if (d.size() < kClipMinBytes || d.size() > kClipMaxBytes) return noBitmap();
  uint64_t headerSize = get32(d.data());
  if (headerSize < 40 || headerSize > d.size()) return noBitmap();
  // The cast to int32_t keeps the sign, and the 64-bit result lets even the lowest 32-bit height
  // be negated without overflow.
  int64_t w = int32_t(get32(d.data() + 4));
  int64_t h = int32_t(get32(d.data() + 8));
  int64_t rows = h < 0 ? -h : h;
  // Both limits matter: 8192 x 8192 passes the side check but has 67108864 pixels, over the
  // 24000000 allowed.
  if (w < 1 || w > kClipMaxSide || h == 0 || rows > kClipMaxSide || w * rows > kClipMaxPixels) return noBitmap();
  switch (get16(d.data() + 14)) {
    case 32: return read32(d, size_t(headerSize), int(w), h, format);
    case 24: return read24(d, size_t(headerSize));
    default: return noBitmap();
  }
}

Err copyWin(const Image& im) {
  if (!host.writeClipboard) return Err(kClipBusy);
  if (Err e = host.writeClipboard(buildDibV5(im))) return Err(kClipBusy);
  return {};
}

Result<Image> readWin() {
  if (!host.readClipboard) return noBitmap();
  for (int format : {kClipDibV5, kClipDib}) {
    auto data = host.readClipboard(format);
    if (!data) return noBitmap();  // the clipboard could not be opened
    // Empty bytes mean the format is not there, so the next one is tried; only a failed read ends
    // the loop early.
    if (data->size() < kClipMinBytes || data->size() > kClipMaxBytes) continue;
    if (auto im = parseDib(*data, format)) return im;
  }
  return noBitmap();
}

}  // namespace tarn
