// The copy of the screen image into the window bitmap.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "ui/blit.h"

namespace {

// Pixel counts around the sixteen-pixel rounds, so that every tail length runs.
class BlitLengths : public ::testing::TestWithParam<size_t> {};

TEST_P(BlitLengths, BlueGreenRedOfEveryPixelAndNothingPastTheEnd) {
  size_t n = GetParam();
  // Eight guard bytes of 0xEE follow the n pixels, so a write beyond the last pixel changes one of
  // them. With n = 0 the vector holds only the guard.
  std::vector<uint8_t> src(n * 4), dst(n * 4 + 8, 0xEE);
  uint32_t seed = 99;
  // The fixed seed makes a failing length fail again with the same bytes. Bits 16 to 23 are taken
  // because the low bits of such a generator repeat after a few steps.
  for (auto& b : src) b = uint8_t((seed = seed * 1103515245u + 12345u) >> 16);
  tarn::rgbaToBgrx(src.data(), dst.data(), n);
  for (size_t i = 0; i < n; i++) {
    ASSERT_EQ(dst[i * 4 + 0], src[i * 4 + 2]) << "blue of pixel " << i;
    ASSERT_EQ(dst[i * 4 + 1], src[i * 4 + 1]) << "green of pixel " << i;
    ASSERT_EQ(dst[i * 4 + 2], src[i * 4 + 0]) << "red of pixel " << i;
  }
  for (size_t k = n * 4; k < dst.size(); k++) EXPECT_EQ(dst[k], 0xEE) << "byte " << k << " past the end";
}

// 1921 is 120 rounds of sixteen and one pixel left over; 15, 16 and 17 stand on both sides of a
// single round.
INSTANTIATE_TEST_SUITE_P(Tails, BlitLengths, ::testing::Values(0, 1, 3, 15, 16, 17, 31, 32, 33, 100, 1921));

TEST(Blit, PremultipliedColoursAreCopiedAsTheyAre) {
  // A half-transparent premultiplied red shows as half red over black.
  tarn::Image im(2, 1);
  im.set(0, 0, {128, 0, 0, 128});
  im.set(1, 0, {1, 2, 3, 255});
  std::vector<uint8_t> out;
  tarn::screenToBgrx(im, out);
  ASSERT_EQ(out.size(), 8u);
  EXPECT_EQ((std::vector<uint8_t>{out[0], out[1], out[2]}), (std::vector<uint8_t>{0, 0, 128}));
  EXPECT_EQ((std::vector<uint8_t>{out[4], out[5], out[6]}), (std::vector<uint8_t>{3, 2, 1}));
}

TEST(Blit, BufferIsReusedWhileTheSizeStaysAndResizedWhenItChanges) {
  tarn::Image a(40, 30), b(41, 30);
  std::vector<uint8_t> out;
  tarn::screenToBgrx(a, out);
  const uint8_t* first = out.data();
  tarn::screenToBgrx(a, out);
  // An unchanged data pointer shows that the second copy of the same size did not allocate again.
  EXPECT_EQ(out.data(), first);
  tarn::screenToBgrx(b, out);
  EXPECT_EQ(out.size(), size_t(41 * 30 * 4));
  tarn::screenToBgrx(tarn::Image(), out);
  EXPECT_TRUE(out.empty());
}

}  // namespace
