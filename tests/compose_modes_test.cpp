/*
 * Pins the arithmetic of the blend modes, from mix on plain doubles up to compose on whole images.
 * Tabulated values fix single results; larger random or exhaustive images are then compared with
 * the formula written out in doubles, or with the same pixels composed one at a time. Bytes are
 * compared exactly, so a faster kernel must reproduce the rounding as well as the formula. The
 * tests do not start the engine, so randomImage is given its size here.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "compose_fixture.h"
#include "engine/compose_kernel.h"
#include "engine/over_kernel.h"

using namespace tarn;

namespace {
Image pixel(RGBA c) {
  Image im(1, 1);
  im.set(0, 0, c);
  return im;
}
}  // namespace

// The tables are indexed by number, and compose takes the same mode numbers, so moving an entry
// would change what a stored number selects.
TEST(ComposeModes, Tables) {
  EXPECT_STREQ(modes[0].label, "Normal");
  EXPECT_STREQ(modes[0].svg, "src-over");
  EXPECT_STREQ(modes[4].svg, "soft-light");
  EXPECT_STREQ(modes[10].svg, "plus");
  EXPECT_STREQ(modes[12].label, "Subexponer");
  EXPECT_STREQ(modes[12].svg, "color-burn");
  EXPECT_STREQ(papers[4], "Fibra");
  EXPECT_STREQ(fxNames[10], "Doble pasada");
}

TEST(ComposeModes, MixValues) {
  // Each pair is backdrop, then source. The last two reach the zero divisors: source 1 for mode
  // 11, which divides by 1 - s, and source 0 for mode 12, which divides by s.
  const double bs[6][2] = {{0.2, 0.4}, {0.6, 0.8}, {0.8, 0.2}, {0.1, 0.9}, {0, 1}, {1, 0}};
  const double want[13][6] = {
      {0.4, 0.8, 0.2, 0.9, 1, 0},  // any other mode: the source
      {0.08, 0.48, 0.16, 0.09, 0, 0},
      {0.52, 0.92, 0.84, 0.91, 1, 1},
      {0.16, 0.84, 0.68, 0.18, 0, 1},
      {0.168, 0.70475800154489, 0.704, 0.2568, 0, 1},
      {0.16, 0.84, 0.32, 0.82, 1, 0},
      {0.2, 0.6, 0.2, 0.1, 0, 0},
      {0.4, 0.8, 0.8, 0.9, 1, 1},
      {0.2, 0.2, 0.6, 0.8, 1, 1},
      {0.44, 0.44, 0.68, 0.82, 1, 1},
      {0.6, 1, 1, 1, 1, 1},
      {1.0 / 3, 1, 1, 1, 0, 1},
      {0, 0.5, 0, 0, 0, 1},
  };
  for (int m = 0; m < 13; m++)
    for (int i = 0; i < 6; i++)
      EXPECT_NEAR(mix(m == 0 ? 99 : m, bs[i][0], bs[i][1]), want[m][i], 1e-12) << "mode " << m << " case " << i;
}

TEST(ComposeModes, DodgeWithFullSource) {
  // With source 1 the divisor is zero, so the result is decided by the backdrop: exactly 0 stays
  // 0, and anything above it, even 1e-9, becomes 1.
  for (double b : {0.0, 1e-9, 0.3, 1.0}) EXPECT_EQ(mix(11, b, 1.0), b > 0 ? 1.0 : 0.0);
  Image d = pixel({0, 1, 128, 255});
  compose(d, pixel({255, 255, 255, 255}), 11, 100);
  EXPECT_EQ(d.get(0, 0), (RGBA{0, 255, 255, 255}));
}

TEST(ComposeModes, OnePixelPerMode) {
  // Backdrop and premultiplied source pixels: opaque on opaque at opacity 40,
  // partial on opaque and partial on partial at opacity 100.
  struct Case { RGBA dst, src; int n; };
  const Case cases[3] = {
      {{51, 153, 204, 255}, {102, 204, 51, 255}, 40},
      {{51, 153, 204, 255}, {51, 102, 153, 204}, 100},
      {{51, 0, 102, 102}, {51, 102, 153, 204}, 100},
  };
  // One row per mode from 1, hence want[m - 1] below. Mode 1, case 0, red: the mix is 0.2 * 0.4 =
  // 0.08, and 0.08 * 255 * 0.4 + 51 * 0.6 = 38.76 gives 39. Alpha in case 2 is (0.4 * 0.2 + 0.8) *
  // 255 = 224.4, so 224.
  const RGBA want[12][3] = {
      {{39, 141, 139, 255}, {20, 92, 163, 255}, {51, 61, 173, 224}},
      {{84, 186, 208, 255}, {92, 194, 235, 255}, {92, 102, 194, 224}},
      {{47, 177, 192, 255}, {31, 153, 224, 255}, {61, 61, 194, 224}},
      {{48, 164, 194, 255}, {35, 153, 214, 255}, {71, 61, 194, 224}},
      {{47, 177, 155, 255}, {31, 153, 224, 255}, {61, 61, 194, 224}},
      {{51, 153, 143, 255}, {51, 133, 194, 255}, {61, 61, 173, 224}},
      {{71, 173, 204, 255}, {61, 153, 204, 255}, {82, 102, 194, 224}},
      {{51, 112, 184, 255}, {20, 51, 51, 255}, {61, 102, 133, 224}},
      {{75, 137, 192, 255}, {82, 133, 112, 255}, {82, 102, 133, 224}},
      {{92, 194, 224, 255}, {102, 235, 245, 255}, {102, 102, 194, 224}},
      {{65, 194, 224, 255}, {65, 235, 245, 255}, {95, 61, 194, 224}},
      {{31, 143, 122, 255}, {10, 71, 190, 255}, {41, 61, 194, 224}},
  };
  for (int m = 1; m <= 12; m++)
    for (int i = 0; i < 3; i++) {
      Image d = pixel(cases[i].dst);
      compose(d, pixel(cases[i].src), m, cases[i].n);
      EXPECT_EQ(d.get(0, 0), want[m - 1][i]) << "mode " << m << " case " << i;
    }
}

TEST(ComposeModes, TransparentSourceAndZeroOpacityChangeNothing) {
  auto d = ComposeTest::randomImage(11, 17, 5);
  auto s = ComposeTest::randomImage(12, 17, 5);
  Image clear(17, 5);
  for (int m = 0; m <= 12; m++) {
    Image a = *d, b = *d;
    compose(a, clear, m, 100);
    compose(b, *s, m, 0);
    EXPECT_EQ(a, *d) << m;
    EXPECT_EQ(b, *d) << m;
  }
}

TEST(ComposeModes, OntoTransparentEveryModeGivesTheSource) {
  auto s = ComposeTest::randomImage(13, 23, 9);
  // With backdrop alpha 0 the mixed term has no weight and only the source colour is left, so the
  // mode cannot matter; 13, past the end of the modes tested above, must behave the same.
  for (int m = 1; m <= 13; m++) {
    Image d(23, 9);
    compose(d, *s, m, 100);
    EXPECT_EQ(d, *s) << m;
  }
}

TEST(ComposeModes, NormalAtHalfOpacityUsesCoverage127) {
  Image d(1, 1);
  // Half of 255 is 127.5, which is cut to 127 rather than rounded. The colours are then rounded:
  // 200 * 127 / 255 = 99.6 gives 100.
  compose(d, pixel({200, 100, 0, 255}), 0, 50);
  EXPECT_EQ(d.get(0, 0), (RGBA{100, 50, 0, 127}));
  Image e = pixel({10, 20, 30, 255});
  blend(e, pixel({200, 100, 0, 255}), 100);
  EXPECT_EQ(e.get(0, 0), (RGBA{200, 100, 0, 255}));
}

TEST(ComposeModes, EveryPathFollowsTheFormula) {
  // The formula evaluated plainly, as the oracle for the table, opaque
  // backdrop and integer paths.
  auto oracle = [](int m, RGBA dp, RGBA sp, int n) {
    // 25500 is 100 percent times alpha 255, so n = 40 with an opaque source gives 0.4.
    double sa = double(n * sp.A) / 25500, da = double(dp.A) / 255;
    const uint8_t dc[3] = {dp.R, dp.G, dp.B}, sc[3] = {sp.R, sp.G, sp.B};
    uint8_t out[3];
    for (int c = 0; c < 3; c++) {
      double s = double(sc[c]) / sp.A;
      // A clear backdrop has no straight colour to divide out, so the source stands in. The
      // division by sp.A above needs a nonzero source alpha, which the caller checks.
      double v = dp.A > 0 ? mix(m, double(dc[c]) / dp.A, s) : s;
      out[c] = uint8_t(std::min<int64_t>(255, int64_t(std::round((v * da + s * (1 - da)) * 255 * sa + dc[c] * (1 - sa)))));
    }
    return RGBA{out[0], out[1], out[2], uint8_t(std::round((da * (1 - sa) + sa) * 255))};
  };
  auto s = ComposeTest::randomImage(31, 256, 128);
  auto d0 = ComposeTest::randomImage(32, 256, 128);
  // Rows 96 to 127 keep their random alpha, so the opaque and the general backdrop are both
  // compared within one image.
  for (int y = 0; y < 96; y++)
    for (int x = 0; x < 256; x++) d0->at(x, y)[3] = 255;  // opaque backdrop, colours kept valid below
  for (int y = 0; y < 128; y++)
    for (int x = 0; x < 256; x++)
      for (int c = 0; c < 3; c++) d0->at(x, y)[c] = std::min(d0->at(x, y)[c], d0->at(x, y)[3]);
  for (int m = 1; m <= 12; m++)
    for (int n : {1, 37, 50, 100}) {
      Image d = *d0;
      compose(d, *s, m, n);
      for (int y = 0; y < 128; y++)
        for (int x = 0; x < 256; x++) {
          RGBA sp = s->get(x, y);
          // A clear source must leave the backdrop bytes untouched; the oracle cannot be asked, as
          // it would divide by zero.
          RGBA want = sp.A ? oracle(m, d0->get(x, y), sp, n) : d0->get(x, y);
          ASSERT_EQ(d.get(x, y), want) << "mode " << m << " n " << n << " at " << x << "," << y;
        }
    }
}

TEST(ComposeModes, RoundHalfAwayMatchesStdRound) {
  uint64_t s = 88172645463325252ull;
  for (int i = 0; i < 1000000; i++) {
    s ^= s << 13, s ^= s >> 7, s ^= s << 17;
    // Steps of 1/256 up to about 3906 either side of zero hit exact halves often. Every third
    // value is moved by 1e-13, to land a hair off the half where the double can hold it.
    double v = double(int64_t(s % 2000000) - 1000000) / 256.0 + (i % 3 ? 0 : 1e-13);
    ASSERT_EQ(roundHalfAway(v), int64_t(std::round(v))) << v;
  }
  // 0.49999999999999994 is the largest double below one half. Adding 0.5 to it rounds up to 1.0,
  // so the usual floor(v + 0.5) would give 1 instead of 0.
  for (double v : {0.5, 1.5, 2.5, -0.5, -2.5, 0.49999999999999994, 254.5, 254.49999999999997})
    EXPECT_EQ(roundHalfAway(v), int64_t(std::round(v))) << v;
}

TEST(ComposeModes, BlocksAgreeWithSinglePixels) {
  // Wide images take the block paths (empty stretches skipped, "plus" in
  // integers); a 1 x 1 image takes the per-pixel formula.
  auto s = ComposeTest::randomImage(21, 64, 16);
  auto d0 = ComposeTest::randomImage(22, 64, 16);
  for (int y = 0; y < 16; y++)
    for (int x = 0; x < 64; x++)
      if (y < 10) d0->at(x, y)[3] = 255;  // mostly opaque backdrop, as on paper
  for (int m = 1; m <= 12; m++)
    for (int n : {100, 63}) {
      Image d = *d0;
      compose(d, *s, m, n);
      for (int y = 0; y < 16; y++)
        for (int x = 0; x < 64; x++) {
          // The single pixel starts from d0, because d already holds the composed result.
          Image one = pixel(d0->get(x, y));
          compose(one, pixel(s->get(x, y)), m, n);
          ASSERT_EQ(d.get(x, y), one.get(0, 0)) << "mode " << m << " n " << n << " at " << x << "," << y;
        }
    }
}

TEST(ComposeModes, PlusOverOpaqueIsExactForEveryValidPixel) {
  // Straight evaluation of the compositing formula in doubles.
  auto oracle = [](int sc, int Sa, int dc) {
    // The sum is capped before it is weighted by the source alpha. For sc = 100, Sa = 200, dc =
    // 200 the capped sum is 1, and 200 + 200 * 55 / 255 gives 243, not 255.
    double sa = double(100 * Sa) / 25500, da = 1.0;
    double s = double(sc) / double(Sa);
    double c = std::min(1.0, double(dc) / 255 + s);
    return std::min<int64_t>(255, int64_t(std::round((c * da + s * (1 - da)) * 255 * sa + dc * (1 - sa))));
  };
  Image d(256, 256), src(256, 256);
  // k runs through source alphas 1 to 255 twice, once for each kernel. Alpha 0 is left out because
  // the oracle divides by it.
  for (int k = 0; k < 2 * 255; k++) {
    int Sa = 1 + k % 255;
    allowAvx2(k < 255);  // the wide kernel, then the baseline one
    for (int sc = 0; sc < 256; sc++)
      for (int dc = 0; dc < 256; dc++) {
        // Rows are source colours and columns backdrop colours. Rows past Sa repeat the colour Sa
        // to keep the source valid, so the check below stops at Sa.
        int c = std::min(sc, Sa);
        src.set(dc, sc, {uint8_t(c), uint8_t(Sa - c), uint8_t(c / 2), uint8_t(Sa)});
        d.set(dc, sc, {uint8_t(dc), uint8_t(255 - dc), uint8_t(dc), 255});
      }
    compose(d, src, 10, 100);
    for (int sc = 0; sc <= Sa; sc++)
      for (int dc = 0; dc < 256; dc++) {
        RGBA got = d.get(dc, sc);
        ASSERT_EQ(got.R, oracle(sc, Sa, dc)) << sc << " " << Sa << " " << dc;
        // Green carries the mirrored pair, Sa - sc over 255 - dc, so a mix-up between channels
        // would show.
        ASSERT_EQ(got.G, oracle(Sa - sc, Sa, 255 - dc)) << sc << " " << Sa << " " << dc;
        ASSERT_EQ(got.A, 255);
      }
  }
  // The switch outlives this test, so the wide kernel is allowed again for those that run after
  // it.
  allowAvx2(true);
}
