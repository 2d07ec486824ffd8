// The drawing the main screen leans on for speed gives the very pixels of
// the plain formulas: bevels as four nested fills, title bars column by
// column, text blended pixel by pixel with (a * b + 127) / 255 rounding.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <tuple>

#include "ui/font.h"
#include "ui/kit.h"
#include "engine/utf8.h"

using namespace tarn;

namespace {

// Unsigned multiplication wraps, so a given seed yields the same noise on every run and a failing
// pixel can be reproduced.
uint32_t hash(uint32_t x) {
  x *= 0x9E3779B9u;
  x ^= x >> 16;
  x *= 0x7FEB352Du;
  x ^= x >> 15;
  return x;
}

// A screen of noise, so that every written pixel shows.
void noiseScreen(int w, int h, uint32_t seed) {
  resetKit();
  kit.sw = w;
  kit.sh = h;
  beginLayout();
  for (size_t i = 0; i < kit.screen.px.size(); i++) kit.screen.px[i] = uint8_t(hash(uint32_t(i) + seed));
}

// Each fill overwrites the inside of the one before, so the order matters. What stays visible is
// one pixel of the first colour along the right and bottom, one of the second along the left and
// top, then a ring of shade around c. At 4 x 4 the innermost fill is already 0 wide.
void nestedFills(int x, int y, int w, int h, RGBA c, bool down) {
  rect(x, y, w, h, down ? white : dark);
  rect(x, y, w - 1, h - 1, down ? dark : white);
  rect(x + 1, y + 1, w - 2, h - 2, shade);
  rect(x + 2, y + 2, w - 4, h - 4, c);
}

// The text tool's formula, one pixel at a time.
void referenceText(Image& dst, Face& f, int x, int baseline, std::string_view s, RGBA c) {
  // The pen counts 64ths of a pixel, and adding 32 before the shift rounds to the nearest: 100
  // becomes 132 >> 6 = 2. Advances add up unrounded, so errors don't accumulate along the line.
  int64_t pen = int64_t(x) * 64;
  for (char32_t r : runes(s)) {
    const Glyph& g = glyph(f, r);
    const int gx = int((pen + 32) >> 6) + g.left, gy = baseline - g.top;
    for (int j = 0; j < g.h; j++)
      for (int i = 0; i < g.w; i++) {
        const unsigned a = g.cov[size_t(j) * size_t(g.w) + size_t(i)];
        const int px = gx + i, py = gy + j;
        if (!a || px < 0 || py < 0 || px >= dst.w || py >= dst.h) continue;
        uint8_t* d = dst.at(px, py);
        const unsigned sa = (c.A * a + 127) / 255;
        const uint8_t src[4] = {c.R, c.G, c.B, c.A};
        // Colour channels are scaled by coverage alone, not by c.A, so a channel larger than its
        // alpha can overflow. At full coverage, 200 with alpha 100 over 255 gives 200 + 155 = 355,
        // cut to 255.
        for (int k = 0; k < 4; k++) d[k] = uint8_t(std::min((src[k] * a + 127) / 255 + (d[k] * (255 - sa) + 127) / 255, 255u));
      }
    pen += g.advance;
  }
}

}  // namespace

TEST(UiScreenDrawing, BevelEqualsFourNestedFills) {
  // Empty, tiny and negative sizes, and boxes cut by the edges of the 64 x 48 screen.
  const std::tuple<int, int, int, int> boxes[] = {
      {10, 10, 0, 0}, {10, 10, 1, 1},  {10, 10, 3, 7},    {10, 10, 4, 4},   {10, 10, 5, 4},  {10, 10, 210, 73},
      {-5, -3, 30, 20}, {50, 30, 40, 40}, {20, 20, -6, -8}, {3, 4, 2, 30}, {0, 0, 64, 48},
  };
  for (auto [x, y, w, h] : boxes)
    for (bool down : {false, true}) {
      noiseScreen(64, 48, 7);
      nestedFills(x, y, w, h, RGBA{90, 30, 200, 255}, down);
      Image want = kit.screen;
      // The same seed restores the same background, so any difference comes from the drawing.
      noiseScreen(64, 48, 7);
      bevel(x, y, w, h, RGBA{90, 30, 200, 255}, down);
      EXPECT_TRUE(kit.screen == want) << x << "," << y << " " << w << "x" << h << (down ? " down" : " up");
    }
}

TEST(UiScreenDrawing, FillsOfEveryWidthWriteTheWholePixel) {
  // Alpha 0 in the fill shows that rect stores the colour instead of blending it.
  for (int w : {1, 2, 15, 16, 17, 100}) {
    noiseScreen(120, 20, 3);
    rect(2, 3, w, 5, RGBA{1, 2, 3, 0});
    for (int y = 0; y < 20; y++)
      for (int x = 0; x < 120; x++) {
        const bool in = x >= 2 && x < 2 + w && y >= 3 && y < 8;
        if (in) EXPECT_EQ(kit.screen.get(x, y), (RGBA{1, 2, 3, 0})) << w << " at " << x << "," << y;
      }
    EXPECT_NE(kit.screen.get(std::min(2 + w, 119), 3), (RGBA{1, 2, 3, 0}));
  }
}

TEST(UiScreenDrawing, TitleBarIsAGradientColumnByColumn) {
  for (int y : {-7, 0, 5, 40}) {
    noiseScreen(300, 50, 11);
    const Image before = kit.screen;
    grad(-10, y, 290, "");
    // The bar starts at x = -10, so column i lands on screen x = i - 10. Column 150 gives 7 + 26,
    // 22 + 42, 100 + 39, each division truncated.
    for (int yy = std::max(y, 0); yy < std::min(y + 19, 50); yy++)
      for (int i = 10; i < 290; i += 7) {
        const RGBA want{uint8_t(7 + 51 * i / 290), uint8_t(22 + 83 * i / 290), uint8_t(100 + 77 * i / 290), 255};
        ASSERT_EQ(kit.screen.get(i - 10, yy), want) << "column " << i << " row " << yy;
      }
    if (y + 19 >= 0 && y + 19 < 50) EXPECT_EQ(kit.screen.get(20, y + 19), before.get(20, y + 19));  // the row below stays
  }
}

TEST(UiScreenDrawing, TextBlendsWithThePlainRounding) {
  initFonts();
  const RGBA colours[] = {dark, white, navy, RGBA{120, 40, 20, 128}, RGBA{200, 180, 90, 100}, RGBA{0, 0, 0, 0}};
  int k = 0;
  for (RGBA c : colours) {
    for (int x : {-3, 0, 7, 150}) {
      noiseScreen(200, 40, uint32_t(17 + k++));
      Image want = kit.screen;
      // Accented and Cyrillic letters take several bytes each in UTF-8, so decoding is compared
      // too.
      const std::string text = "Herramientas / Año ¿Otro ojo? Жж 12%";
      referenceText(want, fonts.normal, x, 20, text, c);
      drawText(kit.screen, fonts.normal, x, 20, text, c);
      EXPECT_TRUE(kit.screen == want) << "colour " << int(c.R) << "," << int(c.A) << " at " << x;
    }
  }
}
