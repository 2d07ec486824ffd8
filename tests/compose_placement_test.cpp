/*
 * Checks the geometry that places a layer on the canvas. bounds turns an offset and a percentage
 * into a pixel box centred on the canvas, apply redraws an image into that box, and coords maps a
 * canvas point back to layer coordinates. The expected boxes are worked out by hand, and the image
 * tests compare the output of apply with the same box arithmetic.
 */
#include <gtest/gtest.h>

#include "compose_fixture.h"
#include "engine/placement.h"

using namespace tarn;

// Scale 0 acts as 100. Sizes and centring use whole numbers: 17 at 33 % is 5 wide, and (17 - 5) /
// 2 puts it at 6, giving 6 to 11. The offset is added last, so 250 becomes 260 for X = 10.
TEST(Placement, Bounds) {
  struct Case { Placement p; int64_t w, h; IRect want; };
  const Case cases[] = {
      {{0, 0, 0}, 1000, 800, {0, 0, 1000, 800}},
      {{0, 0, 100}, 1000, 800, {0, 0, 1000, 800}},
      {{0, 0, 50}, 1000, 800, {250, 200, 750, 600}},
      {{10, -5, 50}, 1000, 800, {260, 195, 760, 595}},
      {{3, 4, 0}, 16, 16, {3, 4, 19, 20}},
      {{0, 0, 1}, 16, 16, {7, 7, 8, 8}},          // never smaller than one pixel
      {{0, 0, 250}, 16, 16, {-12, -12, 28, 28}},
      {{0, 0, 33}, 17, 17, {6, 6, 11, 11}},
      {{-16, 16, 5}, 16, 16, {-9, 23, -8, 24}},
  };
  for (auto& c : cases) EXPECT_EQ(bounds(c.p, c.w, c.h), c.want) << c.p.X << " " << c.p.Y << " " << c.p.Scale;
}

// Comparing pointers shows that a box equal to the canvas costs no copy; a null image stays null
// whether or not it is placed.
TEST(Placement, CanvasBoxReturnsTheSameImage) {
  auto im = std::make_shared<const Image>(16, 16);
  EXPECT_EQ(apply({0, 0, 0}, im, 16, 16), im);
  EXPECT_EQ(apply({0, 0, 100}, im, 16, 16), im);
  EXPECT_EQ(apply({0, 0, 101}, im, 16, 16), im);  // 16 * 101 / 100 is still 16
  EXPECT_EQ(apply({0, 0, 0}, nullptr, 16, 16), nullptr);
  EXPECT_EQ(apply({2, 0, 50}, nullptr, 16, 16), nullptr);
}

TEST(Placement, OffsetCopiesPixelForPixel) {
  auto im = ComposeTest::randomImage(7, 16, 12);
  auto out = apply({3, -2, 0}, im, 16, 12);
  ASSERT_NE(out, im);
  for (int y = 0; y < 12; y++)
    for (int x = 0; x < 16; x++) {
      int sx = x - 3, sy = y + 2;
      // Two bounds are enough: sx is at most 12 of 16 and sy is at least 2, so the other sides
      // cannot be crossed.
      RGBA want = (sx >= 0 && sy < 12) ? im->get(sx, sy) : RGBA{};
      ASSERT_EQ(out->get(x, y), want) << x << "," << y;
    }
}

TEST(Placement, ScaleFitsTheBox) {
  auto im = std::make_shared<Image>(20, 16);
  // A single flat colour takes resampling out of the result and leaves just the edges of the box
  // to test.
  for (int y = 0; y < 16; y++)
    for (int x = 0; x < 20; x++) im->set(x, y, {30, 60, 90, 120});
  auto out = apply({1, 0, 50}, im, 20, 16);  // box (6, 4)-(16, 12)
  ASSERT_NE(out, im);
  for (int y = 0; y < 16; y++)
    for (int x = 0; x < 20; x++) {
      bool in = x >= 6 && x < 16 && y >= 4 && y < 12;
      ASSERT_EQ(out->get(x, y), (in ? RGBA{30, 60, 90, 120} : RGBA{})) << x << "," << y;
    }
}

TEST(Placement, CoordsUndoTheBox) {
  struct Case { Placement p; double x, y, lx, ly; };
  const Case cases[] = {
      {{0, 0, 0}, 12.25, 7.5, 12.25, 7.5},
      {{0, 0, 50}, 250, 200, 0, 0},
      {{0, 0, 50}, 750, 600, 1000, 800},
      {{0, 0, 50}, 500, 400, 500, 400},
      {{10, -5, 50}, 260, 195, 0, 0},
      {{10, -5, 0}, 10, -5, 0, 0},
      {{0, 0, 200}, 0, 0, 250, 200},
  };
  for (auto& c : cases) {
    // No case expects -1, so an output that coords fails to set is noticed.
    double lx = -1, ly = -1;
    // At scale 200 the box starts at (-500, -400) and is 2000 x 1600, so canvas point (0, 0) maps
    // to 500 * 1000 / 2000 = 250 and 400 * 800 / 1600 = 200.
    coords(c.p, 1000, 800, c.x, c.y, lx, ly);
    EXPECT_DOUBLE_EQ(lx, c.lx);
    EXPECT_DOUBLE_EQ(ly, c.ly);
  }
}
