#include "export/psd_write.h"

namespace tarn {

namespace {

void put(ByteVec& b, uint32_t v, int bytes) {
  for (int i = bytes - 1; i >= 0; i--) b.push_back(uint8_t(v >> (8 * i)));
}

}  // namespace

void psd(ByteVec& b, const Image& im) {
  const size_t n = size_t(im.w) * size_t(im.h);
  b.reserve(b.size() + 40 + 3 * n);
  for (char c : {'8', 'B', 'P', 'S'}) b.push_back(uint8_t(c));
  put(b, 1, 2);        // version
  put(b, 0, 6 / 2);    // reserved (six zero bytes, in two writes)
  put(b, 0, 6 / 2);
  put(b, 3, 2);        // channels
  put(b, uint32_t(im.h), 4);
  put(b, uint32_t(im.w), 4);
  put(b, 8, 2);        // depth
  put(b, 3, 2);        // RGB
  put(b, 0, 4);        // colour mode data
  put(b, 0, 4);        // image resources
  put(b, 0, 4);        // layer and mask information
  put(b, 0, 2);        // raw image data
  // The alpha of the composite is dropped.
  for (int c = 0; c < 3; c++)
    for (size_t i = 0; i < n; i++) b.push_back(im.px[i * 4 + size_t(c)]);
}

}  // namespace tarn
