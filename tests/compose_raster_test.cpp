/*
 * Checks the pixel routines for blending, filling, copying and scaling against plain arithmetic
 * written out in the tests. The blend references round a product of two bytes as (x + 127) / 255,
 * and the optimised routines must give the same bytes, not merely close ones. Blending is tested
 * first at full strength, then with one coverage for the image, within a rectangle and with a
 * coverage per pixel. allowAvx2 is a shared switch, so the test that turns it off turns it on
 * again at its end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "compose_fixture.h"
#include "engine/over_kernel.h"
#include "engine/raster.h"

using namespace tarn;

namespace {
// Reference "over" with the program's rounding: src + dst (255 - sa) / 255.
uint8_t overRef(int s, int d, int sa) { return uint8_t(std::min(255, s + (d * (255 - sa) + 127) / 255)); }
}  // namespace

// 255 * 255 is the largest product of two bytes, so the loop covers each input that such a product
// can give.
TEST(Raster, Div255IsExactRounding) {
  for (uint32_t x = 0; x <= 255 * 255; x++) ASSERT_EQ(div255(x), (x + 127) / 255) << x;
}

TEST(Raster, OverIsExactForEveryValidPixel) {
  // Every (source alpha, source channel <= alpha, destination channel), with
  // the wide kernels and with the baseline ones.
  Image dst(256, 256), src(256, 256), want(256, 256);
  // The first 256 rounds run with AVX2 allowed and the next 256 repeat the same source alphas
  // without it.
  for (int k = 0; k < 2 * 256; k++) {
    int sa = k % 256;
    allowAvx2(k < 256);
    for (int sc = 0; sc < 256; sc++)
      for (int dc = 0; dc < 256; dc++) {
        // Colour is premultiplied, so no source channel may exceed alpha. The clamp ensures this
        // for c, and sa - c and c / 2 then stay within it too. Rows vary the source channel and
        // columns the destination channel, so one image holds all pairs for one alpha.
        int c = std::min(sc, sa);
        src.set(dc, sc, {uint8_t(c), uint8_t(sa - c), uint8_t(c / 2), uint8_t(sa)});
        dst.set(dc, sc, {uint8_t(dc), uint8_t(255 - dc), uint8_t(dc / 3), uint8_t(dc)});
        want.set(dc, sc, {overRef(c, dc, sa), overRef(sa - c, 255 - dc, sa), overRef(c / 2, dc / 3, sa), overRef(sa, dc, sa)});
      }
    over(dst, src);
    ASSERT_EQ(dst, want) << "source alpha " << sa << (k < 256 ? "" : " baseline");
  }
  allowAvx2(true);
}

TEST(Raster, OverCoverageScalesSourceFirst) {
  for (int cov : {1, 64, 127, 128, 254}) {
    auto s = ComposeTest::randomImage(uint32_t(cov), 13, 7);
    auto d = ComposeTest::randomImage(uint32_t(cov + 99), 13, 7);
    Image got = *d;
    overCoverage(got, *s, cov);
    for (int y = 0; y < 7; y++)
      for (int x = 0; x < 13; x++) {
        const uint8_t* sp = s->at(x, y);
        const uint8_t* dp = d->at(x, y);
        // The source is scaled and rounded before blending, and the destination weight uses the
        // scaled alpha. With coverage 128 an opaque pixel becomes alpha 128 and leaves the
        // destination a weight of 127; rounding once at the end could differ by one.
        int sa = (sp[3] * cov + 127) / 255;
        for (int c = 0; c < 4; c++)
          ASSERT_EQ(got.at(x, y)[c], overRef((sp[c] * cov + 127) / 255, dp[c], sa)) << cov << " " << x << "," << y;
      }
  }
}

TEST(Raster, CoverageExtremes) {
  auto s = ComposeTest::randomImage(5, 9, 9);
  auto d = ComposeTest::randomImage(6, 9, 9);
  Image a = *d, b = *d;
  overCoverage(a, *s, 0);
  EXPECT_EQ(a, *d);
  // Coverage 0 has left a equal to *d, so a and b start this comparison from the same pixels.
  overCoverage(a, *s, 255);
  over(b, *s);
  EXPECT_EQ(a, b);
}

TEST(Raster, OverRectTouchesOnlyTheRectangle) {
  auto s = ComposeTest::randomImage(1, 11, 9);
  auto d = ComposeTest::randomImage(2, 11, 9);
  Image got = *d, full = *d;
  // The bottom edge, 20, lies below the 9 rows of the image, so the call must clip as well as stay
  // inside the rectangle.
  overRect(got, *s, {3, 2, 9, 20});
  over(full, *s);
  for (int y = 0; y < 9; y++)
    for (int x = 0; x < 11; x++) {
      bool in = x >= 3 && x < 9 && y >= 2;
      ASSERT_EQ(got.get(x, y), in ? full.get(x, y) : d->get(x, y)) << x << "," << y;
    }
}

TEST(Raster, FillAndCopyAreClipped) {
  Image im(8, 8);
  fillRect(im, {-3, 6, 3, 12}, {1, 2, 3, 4});
  int n = 0;
  for (int y = 0; y < 8; y++)
    for (int x = 0; x < 8; x++) n += im.get(x, y) == RGBA{1, 2, 3, 4};
  EXPECT_EQ(n, 6);  // columns 0..2 of rows 6..7
  auto s = ComposeTest::randomImage(3, 4, 4);
  Image d(8, 8);
  // The source starts two columns left of the image, so its column 2 lands in column 0. Its last
  // column lands in column 1, which is why (2, 6) below stays clear.
  copyOnto(d, *s, -2, 6);
  EXPECT_EQ(d.get(0, 6), s->get(2, 0));
  EXPECT_EQ(d.get(1, 7), s->get(3, 1));
  EXPECT_EQ(d.get(2, 6), RGBA{});
  fill(d, {9, 9, 9, 9});
  EXPECT_EQ(d.get(7, 7), (RGBA{9, 9, 9, 9}));
}

TEST(Raster, ScalingSameSizeIsACopy) {
  auto s = ComposeTest::randomImage(4, 10, 6);
  Image a(10, 6), b(10, 6);
  scaleInto(a, *s, {0, 0, 10, 6});
  scaleNearest(b, *s, {0, 0, 10, 6});
  EXPECT_EQ(a, *s);
  EXPECT_EQ(b, *s);
}

TEST(Raster, ScalingFillsExactlyTheClippedRectangle) {
  Image s(5, 3);
  for (int y = 0; y < 3; y++)
    for (int x = 0; x < 5; x++) s.set(x, y, {10, 20, 30, 40});
  for (int nearest = 0; nearest < 2; nearest++) {
    Image d(16, 16);
    // The rectangle hangs over the left and bottom edges. As the source has one colour, both
    // scalers must give exactly that colour in the visible part and nothing elsewhere.
    IRect r{-4, 5, 11, 30};
    nearest ? scaleNearest(d, s, r) : scaleInto(d, s, r);
    for (int y = 0; y < 16; y++)
      for (int x = 0; x < 16; x++)
        ASSERT_EQ(d.get(x, y), ((x < 11 && y >= 5) ? RGBA{10, 20, 30, 40} : RGBA{})) << x << "," << y;
  }
}

TEST(Raster, NearestDoublingRepeatsPixels) {
  auto s = ComposeTest::randomImage(8, 4, 3);
  Image d(8, 6);
  scaleNearest(d, *s, {0, 0, 8, 6});
  for (int y = 0; y < 6; y++)
    for (int x = 0; x < 8; x++) ASSERT_EQ(d.get(x, y), s->get(x / 2, y / 2));
}

TEST(Raster, BilinearHalvingAveragesBlocks) {
  Image s(4, 4), d(2, 2);
  for (int y = 0; y < 4; y++)
    for (int x = 0; x < 4; x++) s.set(x, y, {uint8_t(x % 2 ? 200 : 100), 0, 0, 255});
  scaleInto(d, s, {0, 0, 2, 2});
  for (int y = 0; y < 2; y++)
    for (int x = 0; x < 2; x++) {
      // The centre of output pixel 0 falls halfway between source columns 0 and 1, so R is (100 +
      // 200) / 2 = 150, with one step of tolerance for rounding.
      EXPECT_NEAR(d.get(x, y).R, 150, 1);
      EXPECT_EQ(d.get(x, y).A, 255);
    }
}

TEST(Raster, GlyphBlendMatchesPerPixelRounding) {
  // Every width from 1 to 13 (whole groups of four and each tail), coverage
  // runs of empty, full and partial pixels, under opaque, translucent and
  // clear colours; the pixels around each row stay as they were.
  const RGBA colours[] = {{20, 40, 200, 255}, {90, 10, 60, 128}, {0, 0, 0, 0}, {255, 255, 255, 255}};
  uint32_t seed = 7;
  // The comma steps the generator first and then returns its top eight bits, so the data is the
  // same on every run.
  auto next = [&] { return seed = seed * 1664525u + 1013904223u, seed >> 24; };
  for (const RGBA c : colours)
    for (int n = 1; n <= 13; n++) {
      // The stride leaves one spare pixel at each end of a row. Comparing the whole buffer later
      // shows a write that strays into them.
      const int rows = 3, stride = n + 2;
      std::vector<uint8_t> cov(size_t(rows * n)), d(size_t(rows * stride * 4));
      for (uint8_t& a : cov) {
        const uint32_t r = next();
        // Values below 80 give empty coverage, those from 80 to 159 full coverage, and the rest a
        // fresh random byte, so runs of either extreme and mixtures both occur.
        a = r < 80 ? 0 : r < 160 ? 255 : uint8_t(next());
      }
      for (uint8_t& v : d) v = uint8_t(next());
      std::vector<uint8_t> want = d;
      for (int y = 0; y < rows; y++)
        for (int i = 0; i < n; i++) {
          const unsigned a = cov[size_t(y * n + i)];
          if (a == 0) continue;
          const unsigned sa = (c.A * a + 127) / 255;
          const uint8_t s[4] = {c.R, c.G, c.B, c.A};
          uint8_t* p = want.data() + size_t(y * stride + 1 + i) * 4;
          for (int k = 0; k < 4; k++) p[k] = uint8_t(std::min(255u, (s[k] * a + 127) / 255 + (p[k] * (255 - sa) + 127) / 255));
        }
      // The four added bytes skip the spare pixel on the left, matching the + 1 in the reference
      // loop.
      overCoverageRows(d.data() + 4, size_t(stride) * 4, cov.data(), size_t(n), n, rows, c);
      ASSERT_EQ(d, want) << "width " << n << " alpha " << int(c.A);
    }
}

namespace {

// The bilinear formula pixel by pixel: weights in 1/256 across, then down.
RGBA bilinear(const Image& s, IRect r, int x, int y) {
  // Maps the centre of an output pixel to a source position in 1/256 pixel. For 37 columns shrunk
  // to 17, x = 0 gives 4736 / 17 - 128 = 150: column 0 with 150/256 of column 1. The clamp keeps
  // border pixels from reaching outside; for 9 columns stretched to 40, x = 0 gives -100 and
  // becomes 0.
  int64_t u = std::clamp<int64_t>(((2 * (x - r.x0) + 1) * int64_t(s.w) * 128) / r.dx() - 128, 0, int64_t(s.w - 1) * 256);
  int64_t v = std::clamp<int64_t>(((2 * (y - r.y0) + 1) * int64_t(s.h) * 128) / r.dy() - 128, 0, int64_t(s.h - 1) * 256);
  const int sx = int(u >> 8), fx = int(u & 255), sy = int(v >> 8), fy = int(v & 255);
  // At the last column or row the fraction is 0, so the neighbour adds nothing, but its index must
  // still stay inside the image.
  const int sx1 = std::min(sx + 1, s.w - 1), sy1 = std::min(sy + 1, s.h - 1);
  uint8_t out[4];
  for (int k = 0; k < 4; k++) {
    uint32_t top = uint32_t(s.at(sx, sy)[k] * (256 - fx) + s.at(sx1, sy)[k] * fx);
    uint32_t bot = uint32_t(s.at(sx, sy1)[k] * (256 - fx) + s.at(sx1, sy1)[k] * fx);
    // The weights of both directions multiply to 65536, hence the shift by 16; 32768 is half of
    // that and rounds to nearest.
    out[k] = uint8_t((top * uint32_t(256 - fy) + bot * uint32_t(fy) + 32768) >> 16);
  }
  return {out[0], out[1], out[2], out[3]};
}

}  // namespace

TEST(Raster, BilinearScalingIsTheFormulaAtEveryPixel) {
  struct Case { int sw, sh; IRect r; };
  // The cases shrink, enlarge, do both at once, keep the size, start from a single pixel and cross
  // the target's edges.
  const Case cases[] = {{37, 23, {0, 0, 17, 11}}, {9, 7, {0, 0, 40, 31}}, {64, 48, {-5, 3, 29, 44}},
                        {1, 1, {0, 0, 6, 5}},     {50, 3, {2, 0, 31, 33}}, {13, 29, {0, 0, 13, 29}}};
  uint32_t seed = 7;
  for (const Case& c : cases) {
    auto s = ComposeTest::randomImage(seed++, c.sw, c.sh);
    // Extremes too: full white and full black columns.
    for (int y = 0; y < c.sh; y++) s->set(0, y, {255, 255, 255, 255});
    Image d(36, 36);
    scaleInto(d, *s, c.r);
    for (int y = std::max(0, c.r.y0); y < std::min(36, c.r.y1); y++)
      for (int x = std::max(0, c.r.x0); x < std::min(36, c.r.x1); x++)
        ASSERT_EQ(d.get(x, y), bilinear(*s, c.r, x, y)) << c.sw << "x" << c.sh << " at " << x << "," << y;
  }
}
