// BMP writer: 24-bit rows for an opaque picture, else 32-bit rows with an
// alpha bit field (V4 header), straight alpha. Rows bottom-up, as readers
// expect by default.
#include <algorithm>

#include "codec/formats.h"

namespace tarn::codec {

using namespace detail;

namespace {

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
  putLe32(b, offset + dataSize);
  putLe32(b, 0);
  putLe32(b, offset);
  putLe32(b, headerSize);
  putLe32(b, uint32_t(im.w));
  putLe32(b, uint32_t(im.h));
  putLe16(b, 1);
  putLe16(b, bytes * 8);
  putLe32(b, alpha ? 3 : 0);  // bit fields or plain rows
  putLe32(b, dataSize);
  putLe32(b, 2835);  // 72 dpi
  putLe32(b, 2835);
  putLe32(b, 0);
  putLe32(b, 0);
  if (alpha) {
    for (uint32_t m : {0x00ff0000u, 0x0000ff00u, 0x000000ffu, 0xff000000u}) putLe32(b, m);
    putLe32(b, 0x73524742);  // 'sRGB'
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
