// Straight <-> premultiplied conversion.
#include <gtest/gtest.h>

#include <cstring>

#include "codec/codec.h"

using namespace tarn;

TEST(CodecPixels, UnpremultiplyThenPremultiplyIsExactOnEveryValidPixel) {
  for (int a = 0; a < 256; a++)
    for (int c = 0; c <= a; c++) {
      // c and a - c cover every split of a into two colours, and c / 2 is never above c, so no
      // colour exceeds alpha. A colour above alpha would hit the cap and not come back.
      uint8_t p[4] = {uint8_t(c), uint8_t(a - c), uint8_t(c / 2), uint8_t(a)};
      uint8_t q[4] = {p[0], p[1], p[2], p[3]};
      codec::unpremultiply(q, 1);
      codec::premultiply(q, 1);
      ASSERT_EQ(0, std::memcmp(p, q, 4)) << "c=" << c << " a=" << a;
    }
}

TEST(CodecPixels, OpaqueAndClearPixels) {
  uint8_t px[12] = {10, 20, 30, 255, 10, 20, 30, 0, 200, 100, 50, 128};
  codec::premultiply(px, 3);
  const uint8_t pre[12] = {10, 20, 30, 255, 0, 0, 0, 0, 100, 50, 25, 128};  // (c * a + 127) / 255
  EXPECT_EQ(0, std::memcmp(px, pre, 12));
  codec::unpremultiply(px, 3);
  // The first colour of the last pixel went in as 200, became 25727 / 255 = 100 and returns as
  // 25564 / 128 = 199, so the round trip is exact only when it starts from premultiplied bytes.
  const uint8_t back[12] = {10, 20, 30, 255, 0, 0, 0, 0, 199, 100, 50, 128};  // (c * 255 + a / 2) / a
  EXPECT_EQ(0, std::memcmp(px, back, 12));
}

TEST(CodecPixels, UnpremultiplyCapsColourAboveAlpha) {
  // (200 * 255 + 50) / 100 is 510, which would wrap to 254 in a byte without the cap.
  uint8_t px[4] = {200, 0, 0, 100};
  codec::unpremultiply(px, 1);
  EXPECT_EQ(255, px[0]);
}
