// Reader of the flattened composite of a PSD file (version 1; the large
// document format is refused). RGB or greyscale, 8 or 16 bits a channel; the
// channel after the colour channels, when present, is the alpha. In a file
// whose layer count is negative (the transparency of the merged result is
// stored) the colours are matted with white, as Photoshop writes them; else
// they are straight. The colour mode data, image resources and layer
// sections are skipped by their lengths; the image data is raw or PackBits
// with 2-byte row counts.
// Every length is checked against the buffer with 64-bit arithmetic.
#include <algorithm>
#include <vector>

#include "codec/formats.h"

namespace tarn::codec {

using namespace detail;

namespace {

struct Info {
  int64_t w = 0, h = 0;
  int channels = 0, depth = 0, mode = 0;
};

constexpr int kGrey = 1, kRgb = 3;

Result<Info> readInfo(In b) {
  const uint8_t* p = b.data();
  if (b.size() < 26 || be32(p) != 0x38425053 || be16(p + 4) != 1) return refuse();
  return Info{be32(p + 18), be32(p + 14), be16(p + 12), be16(p + 22), be16(p + 24)};
}

// Decodes one PackBits row of `src` into exactly `out.size()` bytes.
bool unpackRow(const uint8_t* src, uint64_t len, std::span<uint8_t> out) {
  uint64_t i = 0;
  size_t o = 0;
  while (i < len && o < out.size()) {
    int n = int8_t(src[i++]);
    if (n >= 0) {  // n + 1 literal bytes
      uint64_t k = uint64_t(n) + 1;
      if (k > len - i || k > out.size() - o) return false;
      std::copy_n(src + i, k, out.begin() + o);
      i += k;
      o += k;
    } else if (n != -128) {  // the next byte 1 - n times
      size_t k = size_t(1 - n);
      if (i >= len || k > out.size() - o) return false;
      std::fill_n(out.begin() + o, k, src[i++]);
      o += k;
    }
  }
  return o == out.size();
}

}  // namespace

Result<Header> detail::probePsd(In b) {
  auto f = readInfo(b);
  if (!f) return std::unexpected(f.error());
  return sized(Format::psd, f->w, f->h);
}

Result<Image> detail::decodePsd(In b) {
  auto info = readInfo(b);
  if (!info || !sizeOk(info->w, info->h)) return refuse();
  const Info f = *info;
  int colours = f.mode == kRgb ? 3 : f.mode == kGrey ? 1 : 0;
  if (!colours || (f.depth != 8 && f.depth != 16) || f.channels < colours || f.channels > 56) return refuse();
  const uint8_t* p = b.data();
  const uint64_t n = b.size();
  // Colour mode data, image resources, layer and mask information.
  uint64_t pos = 26;
  bool matted = false;
  for (int s = 0; s < 3; s++) {
    if (n - pos < 4) return refuse();
    uint64_t len = be32(p + pos);
    pos += 4;
    if (len > n - pos) return refuse();
    if (s == 2 && len >= 6) matted = int16_t(be16(p + pos + 4)) < 0;
    pos += len;
  }
  if (n - pos < 2) return refuse();
  int compression = be16(p + pos);
  pos += 2;

  int used = std::min(f.channels, colours + 1);  // colours, then alpha
  int bytes = f.depth / 8;
  uint64_t rowBytes = uint64_t(f.w) * bytes, plane = rowBytes * uint64_t(f.h);
  uint64_t rows = uint64_t(f.channels) * uint64_t(f.h);
  // All lengths are checked before the image is allocated.
  if (compression == 0) {
    if (plane * uint64_t(used) > n - pos) return refuse();
  } else if (compression == 1) {
    if (rows * 2 > n - pos) return refuse();
    uint64_t total = 0;
    for (uint64_t r = 0; r < uint64_t(used) * uint64_t(f.h); r++) total += be16(p + pos + r * 2);
    if (total > n - pos - rows * 2) return refuse();
  } else {
    return refuse();
  }

  Image im(int(f.w), int(f.h));
  if (used == colours)
    for (size_t i = 3; i < im.px.size(); i += 4) im.px[i] = 255;
  // Channel c of row y from 8 or 16-bit samples (the high byte counts).
  auto keep = [&](int c, int64_t y, const uint8_t* src) {
    uint8_t* o = im.row(int(y));
    int first = c < colours ? (colours == 3 ? c : 0) : 3, last = c < colours && colours == 1 ? 2 : first;
    for (int64_t x = 0; x < f.w; x++, o += 4)
      for (int k = first; k <= last; k++) o[k] = src[x * bytes];
  };
  if (compression == 0) {
    for (int c = 0; c < used; c++)
      for (int64_t y = 0; y < f.h; y++) keep(c, y, p + pos + plane * uint64_t(c) + rowBytes * uint64_t(y));
  } else {
    std::vector<uint8_t> row(static_cast<size_t>(rowBytes));
    const uint8_t* counts = p + pos;
    uint64_t at = pos + rows * 2;
    for (int c = 0; c < used; c++)
      for (int64_t y = 0; y < f.h; y++) {
        uint64_t len = be16(counts + (uint64_t(c) * uint64_t(f.h) + uint64_t(y)) * 2);
        if (!unpackRow(p + at, len, row)) return refuse();
        keep(c, y, row.data());
        at += len;
      }
  }
  if (used > colours && matted) {
    // Over white, c' = c·a + (255 − a) for the premultiplied c·a.
    for (size_t i = 0; i < im.px.size(); i += 4)
      for (int c = 0; c < 3; c++) im.px[i + c] = uint8_t(std::clamp(im.px[i + c] + im.px[i + 3] - 255, 0, int(im.px[i + 3])));
  } else if (used > colours) {
    premultiply(im.px.data(), im.px.size() / 4);
  }
  return im;
}

}  // namespace tarn::codec
