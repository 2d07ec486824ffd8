// BMP writer: 24-bit rows for an opaque picture, else 32-bit rows with an
// alpha bit field (V4 header), straight alpha. Rows bottom-up, as readers
// expect by default.
#include <algorithm>

#include "codec/codec.h"

namespace tarn::codec {

namespace {

void put16(ByteVec& b, uint32_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
void put32(ByteVec& b, uint32_t v) {
  put16(b, v & 0xffff);
  put16(b, v >> 16);
}

bool opaque(const Image& im) {
  for (size_t i = 3; i < im.px.size(); i += 4)
    if (im.px[i] != 255) return false;
  return true;
}

}  // namespace

ByteVec encodeBmp(const Image& im) {
  const bool alpha = !opaque(im);
  const uint32_t headerSize = alpha ? 108 : 40, bytes = alpha ? 4 : 3;
  const uint32_t stride = (uint32_t(im.w) * bytes + 3) & ~3u;
  const uint32_t offset = 14 + headerSize, dataSize = stride * uint32_t(im.h);
  ByteVec b;
  b.reserve(offset + dataSize);
  b.push_back('B');
  b.push_back('M');
  put32(b, offset + dataSize);
  put32(b, 0);
  put32(b, offset);
  put32(b, headerSize);
  put32(b, uint32_t(im.w));
  put32(b, uint32_t(im.h));
  put16(b, 1);
  put16(b, bytes * 8);
  put32(b, alpha ? 3 : 0);  // bit fields or plain rows
  put32(b, dataSize);
  put32(b, 2835);  // 72 dpi
  put32(b, 2835);
  put32(b, 0);
  put32(b, 0);
  if (alpha) {
    for (uint32_t m : {0x00ff0000u, 0x0000ff00u, 0x000000ffu, 0xff000000u}) put32(b, m);
    put32(b, 0x73524742);  // 'sRGB'
    b.resize(b.size() + 48, 0);  // end points and gamma, unused for sRGB
  }
  std::vector<uint8_t> row(stride, 0);
  for (int y = im.h - 1; y >= 0; y--) {
    const uint8_t* p = im.row(y);
    for (int x = 0; x < im.w; x++, p += 4) {
      uint8_t* o = row.data() + size_t(x) * bytes;
      uint8_t px[4] = {p[0], p[1], p[2], p[3]};
      if (alpha) unpremultiply(px, 1);
      o[0] = px[2];
      o[1] = px[1];
      o[2] = px[0];
      if (alpha) o[3] = px[3];
    }
    b.insert(b.end(), row.begin(), row.end());
  }
  return b;
}

}  // namespace tarn::codec
