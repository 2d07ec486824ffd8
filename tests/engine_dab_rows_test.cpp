// The row kernels of the classic dab (texture, stencil, alpha lock, erasers;
// SSE2 and AVX2) against the dab formula written out pixel by pixel.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/dab.h"
#include "engine/noise.h"
#include "engine/over_kernel.h"

using namespace tarn;

namespace {

// Texture coverage by tool, as the tool table gives it; negative skips.
double textureOf(const Stroke& s, int l, int k, double f, double r, double x, double v) {
  // The noise depends on the pixel and the stroke's seed, not on the dab's centre, so overlapping
  // dabs of a stroke meet the same grain.
  double g = noise(int64_t(l) + 761 * int64_t(k) + 31 * s.Seed);
  switch (s.Brush) {
    case 1: {
      double w = noise(int64_t(l) + 3191 * int64_t(k) + 981 * s.Seed);
      // Pixels below the threshold are skipped; the weakest one kept gets 0.08 * -0.56 + 0.15,
      // about 0.105 of f.
      return w < -0.56 ? -1 : (0.08 * w + 0.15) * f;
    }
    case 2: return 0.11 * f;
    case 3: return (l + k) % 8 <= 1 ? f : -1;
    // Repeats a disc of radius 2 around the middle of each 7 x 7 cell.
    case 4: return (l % 7 - 3) * (l % 7 - 3) + (k % 7 - 3) * (k % 7 - 3) <= 4 ? f : -1;
    case 5: return noise(int64_t(l) + 7043 * int64_t(k) + 17 * s.Seed) >= 0.68 ? f : -1;
    case 10: return g < -0.82 ? -1 : (0.16 * g + 0.23) * f;
    case 11: return (0.35 * v + 0.08) * f;
    case 12: return g < -0.8 && f < 1 ? -1 : f;
    // Leaves a gap in the middle of the dab: with r = 10, columns less than 2.1 from x are
    // skipped.
    case 13: return 0.21 * r > std::fabs(l - x) ? -1 : f;
    case 14: return g < -0.26 ? -1 : (0.21 * g + 0.36) * f;
    case 15: return 0.18 * f;
    // Diagonal stripes shifted by a wave that changes every 16 rows. A negative sum has a negative
    // remainder, which also counts as painted.
    case 17: return (k + l + int64_t(2 * wave(int64_t(std::floor(k / 16.0)), l / 12.0))) % 7 <= 1 ? f : -1;
    case 18: return 0.5 * f;
    default: return f;
  }
}

void formulaDab(Image& img, const Stroke& s, double x, double y, double v) {
  // The radius never falls below 0.52. Brush 11 keeps its full size whatever v is and uses v for
  // its coverage instead.
  double r = std::max(0.52, (s.Brush == 11 ? 1 : v) * double(s.Size) * 0.5);
  for (int k = int(y - r - 2); k <= int(y + r + 1); k++)
    for (int l = int(x - r - 2); l <= int(x + r + 1); l++) {
      if (l < 0 || k < 0 || l >= img.w || k >= img.h) continue;
      // Coverage falls from 1 to 0 across one pixel at the rim: for r = 5 it is 1 at distance 4.5,
      // 0.5 at 5 and 0 at 5.5.
      double f = std::min(1.0, 0.5 + r - std::sqrt((x - l - 0.5) * (x - l - 0.5) + (y - k - 0.5) * (y - k - 0.5)));
      if (f <= 0) continue;
      uint8_t* p = img.at(l, k);
      // The stencil only lets a pixel through or blocks it; its value is not used as a weight.
      if (s.stencil && s.stencil->get(l, k) == 0) continue;
      if (s.Lock && p[3] == 0) continue;
      double h = s.Erase ? f : textureOf(s, l, k, f, r, x, v);
      if (h < 0) continue;
      // Truncates rather than rounds, so 0.11 gives 28 out of 255; the kernels must do the same to
      // match.
      int m = int(255 * h);
      if (s.Erase) {
        int b = 255 - m;
        if (s.Brush == 16) {
          if (noise(int64_t(l) + 761 * int64_t(k) + 31 * s.Seed) < -0.68) continue;
          // At full coverage m / 4 is 63, so a dab leaves 192/255 of the pixel.
          b = 255 - m / 4;
        }
        for (int c = 0; c < 4; c++) p[c] = uint8_t(p[c] * b / 255);
      } else if (s.Lock) {
        const int ink[3] = {s.Ink.R, s.Ink.G, s.Ink.B};
        // Ink is scaled by the pixel's alpha to stay premultiplied, and alpha is left alone: ink
        // 200 at full coverage over alpha 128 becomes 100.
        for (int c = 0; c < 3; c++) p[c] = uint8_t((ink[c] * p[3] * m / 255 + p[c] * (255 - m) + 127) / 255);
      } else {
        const int ink[4] = {s.Ink.R, s.Ink.G, s.Ink.B, 255};
        for (int c = 0; c < 4; c++) p[c] = uint8_t((ink[c] * m + p[c] * (255 - m) + 127) / 255);
      }
    }
}

}  // namespace

TEST(EngineDabRows, EveryToolMatchesTheFormulaPixelByPixel) {
  uint32_t seed = 9;
  auto rnd = [&] { seed = seed * 1664525u + 1013904223u; return seed >> 8; };
  auto stencil = std::make_shared<Mask>(70, 50);
  for (size_t i = 0; i < stencil->a.size(); i++) stencil->a[i] = uint8_t(i % 5 == 0 ? 0 : 200);
  for (bool wide : {false, true}) {
    allowAvx2(wide);
    for (int brush = 0; brush < 25; brush++)
      for (int variant = 0; variant < 4; variant++) {
        Image a(70, 50);
        for (auto& b : a.px) b = uint8_t(rnd());
        for (size_t i = 0; i < a.px.size(); i += 4) {
          // Makes every seventh pixel clear, so that alpha lock has pixels to skip. It must come
          // before the colours are scaled by alpha.
          if (i % 28 == 0) a.px[i + 3] = 0;
          for (int ch = 0; ch < 3; ch++) a.px[i + ch] = uint8_t(a.px[i + ch] * a.px[i + 3] / 255);
        }
        Image b = a;
        Stroke s;
        s.Brush = brush;
        s.Size = 2 + int(rnd() % 40);
        s.Seed = int64_t(rnd() % 1000);
        s.Ink = {uint8_t(rnd()), uint8_t(rnd()), uint8_t(rnd()), 255};
        // Tools 6 and 16 erase in all variants; with Lock set as well, the formula lets erasing
        // win.
        s.Erase = variant == 1 || brush == 6 || brush == 16;
        s.Lock = variant == 2;
        if (variant == 3) s.stencil = stencil;
        for (int n = 0; n < 10; n++) {
          // Centres range from 5 pixels outside the top and left edges to almost 5 beyond the
          // others, so clipped rows are covered too.
          double x = double(rnd() % 8000) / 100 - 5, y = double(rnd() % 6000) / 100 - 5, v = double(rnd() % 100) / 99;
          dot(a, s, x, y, v);
          formulaDab(b, s, x, y, v);
        }
        EXPECT_TRUE(a == b) << "tool " << brush << " variant " << variant << (wide ? " avx2" : " sse2");
      }
  }
  allowAvx2(true);
}
