// Uncompressed TIFF writer: one strip, little-endian, RGB for an opaque
// picture, else RGBA with unassociated (straight) alpha.
#include "codec/formats.h"

namespace tarn::codec {

using namespace detail;

namespace {

enum : uint16_t { kShort = 3, kLong = 4, kRational = 5 };

struct Tag {
  uint16_t id, type;
  uint32_t count, value;  // the value itself, or the offset of the values
};

}  // namespace

ByteVec encodeTiff(const Image& im) {
  bool alpha = false;
  for (size_t i = 3; i < im.px.size() && !alpha; i += 4) alpha = im.px[i] != 255;
  const uint32_t spp = alpha ? 4 : 3;
  const uint32_t dataSize = uint32_t(im.w) * uint32_t(im.h) * spp;
  ByteVec b = {'I', 'I', 42, 0};
  putLe32(b, 0);  // IFD offset, filled below
  b.reserve(8 + dataSize + 256);
  for (size_t i = 0; i < im.px.size(); i += 4) {
    uint8_t px[4] = {im.px[i], im.px[i + 1], im.px[i + 2], im.px[i + 3]};
    if (alpha) unpremultiply(px, 1);
    b.insert(b.end(), px, px + spp);
  }
  if (b.size() & 1) b.push_back(0);
  // Values that do not fit in a tag: bits per sample and the resolutions.
  const uint32_t bitsAt = uint32_t(b.size());
  for (uint32_t i = 0; i < spp; i++) putLe16(b, 8);
  const uint32_t resAt = uint32_t(b.size());
  putLe32(b, 72);
  putLe32(b, 1);
  std::vector<Tag> tags = {
      {256, kLong, 1, uint32_t(im.w)}, {257, kLong, 1, uint32_t(im.h)}, {258, kShort, spp, bitsAt},
      {259, kShort, 1, 1},             {262, kShort, 1, 2},             {273, kLong, 1, 8},
      {277, kShort, 1, spp},           {278, kLong, 1, uint32_t(im.h)}, {279, kLong, 1, dataSize},
      {282, kRational, 1, resAt},      {283, kRational, 1, resAt},      {284, kShort, 1, 1},
      {296, kShort, 1, 2}};
  if (alpha) tags.push_back({338, kShort, 1, 2});  // unassociated alpha
  const uint32_t ifd = uint32_t(b.size());
  b[4] = uint8_t(ifd);
  b[5] = uint8_t(ifd >> 8);
  b[6] = uint8_t(ifd >> 16);
  b[7] = uint8_t(ifd >> 24);
  putLe16(b, uint32_t(tags.size()));
  for (const Tag& t : tags) {
    putLe16(b, t.id);
    putLe16(b, t.type);
    putLe32(b, t.count);
    if (t.type == kShort && t.count == 1) {
      putLe16(b, t.value);
      putLe16(b, 0);
    } else {
      putLe32(b, t.value);
    }
  }
  putLe32(b, 0);  // no further directory
  return b;
}

}  // namespace tarn::codec
