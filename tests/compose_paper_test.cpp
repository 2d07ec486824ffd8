/*
 * Checks the paper patterns and the page effects by exact pixel values. Papers are chosen through
 * engine.doc and seen through a full render, or drawn straight into an image with paperRect;
 * effects run on small hand-built images whose results can be worked out. Both suites are aliases
 * of the same fixture, so each test begins with a reset engine and calls start again if it needs
 * another page size. The last test ties the two together by comparing a render with effects
 * applied by hand.
 */
#include <gtest/gtest.h>

#include <set>

#include "compose_fixture.h"
#include "engine/raster.h"

using namespace tarn;

using ComposePaper = ComposeTest;

namespace {
const RGBA paper{238, 233, 221, 255};
const RGBA mark{204, 210, 213, 255};
}  // namespace

TEST_F(ComposePaper, RuledMarksEvery32ndRow) {
  start(16, 100);
  engine.doc.PaperType = 1;
  Image im = rendered();
  std::set<int> rows;
  for (int y = 0; y < 100; y++) {
    bool m = im.get(0, y) == mark;
    for (int x = 0; x < 16; x++) ASSERT_EQ(im.get(x, y), m ? mark : paper);
    if (m) rows.insert(y);
  }
  EXPECT_EQ(rows, (std::set<int>{0, 32, 64, 96}));
}

TEST_F(ComposePaper, GridDotsAndFibres) {
  start(60, 50);
  struct Case { int type; int x, y; bool marked; };
  // Type 2 marks every 24th row and column, so (13, 48) is on a line and (13, 47) just misses it.
  // Type 0 has no mark at the origin, where types 2 and 3 do.
  const Case cases[] = {
      {2, 0, 7, true}, {2, 24, 13, true}, {2, 13, 48, true}, {2, 13, 47, false},
      {3, 0, 0, true}, {3, 21, 41, true}, {3, 22, 40, false}, {3, 2, 0, false},
      {0, 0, 0, false},
  };
  for (auto& c : cases) {
    engine.doc.PaperType = c.type;
    EXPECT_EQ(rendered().get(c.x, c.y), c.marked ? mark : paper) << c.type << " " << c.x << "," << c.y;
  }
  engine.doc.PaperType = 4;
  Image im = rendered();
  int n = 0;
  for (int y = 0; y < 50; y++)
    for (int x = 0; x < 60; x++) n += im.get(x, y) == mark;
  // The fibres are checked by density rather than position: of 60 * 50 = 3000 pixels, more than
  // 360 and fewer than 660 must be marked.
  EXPECT_GT(n, 3000 * 12 / 100);
  EXPECT_LT(n, 3000 * 22 / 100);
}

TEST_F(ComposePaper, PaperRectStaysInsideItsRectangle) {
  engine.doc.PaperType = 2;
  Image im(32, 32);
  // The rectangle is left, top, right, bottom with the far edges excluded, and its right edge of
  // 40 is clipped to the image.
  paperRect(im, {20, 20, 40, 30});
  for (int y = 0; y < 32; y++)
    for (int x = 0; x < 32; x++) {
      // Lines are counted from the page origin, not from the rectangle, so they fall on 24. Pixels
      // between them stay clear: only marks are drawn, not the paper colour.
      bool in = x >= 20 && y >= 20 && y < 30 && (x % 24 == 0 || y % 24 == 0);
      ASSERT_EQ(im.get(x, y), in ? mark : RGBA{}) << x << "," << y;
    }
}

using ComposeEffects = ComposeTest;

TEST_F(ComposeEffects, MisregistrationEdges) {
  Image im(10, 2);
  // Each channel carries its column number, so a result shows which column it was read from.
  for (int x = 0; x < 10; x++)
    for (int y = 0; y < 2; y++) im.set(x, y, {uint8_t(10 + x), uint8_t(100 + x), uint8_t(200 + x), 255});
  Image src = im;
  effect(im, 8);
  for (int x = 0; x < 10; x++) {
    // Red is read 4 columns to the left and blue 3 to the right, held at the edges: column 2 takes
    // red from column 0, and column 8 takes blue from column 9.
    EXPECT_EQ(im.get(x, 1).R, 10 + std::max(0, x - 4)) << x;
    EXPECT_EQ(im.get(x, 1).G, 100 + x);
    EXPECT_EQ(im.get(x, 1).B, 200 + std::min(9, x + 3)) << x;
  }
}

TEST_F(ComposeEffects, HalftoneCellsAndBands) {
  Image black(12, 12);
  fill(black, {0, 0, 0, 255});
  Image manga = black;
  effect(manga, 3);
  EXPECT_EQ(manga.get(0, 0), (RGBA{250, 246, 238, 255}));  // cell corner: 700 * 18 >= 36 * 255
  EXPECT_EQ(manga.get(3, 3), (RGBA{7, 22, 108, 255}));     // cell centre
  EXPECT_EQ(manga.get(9, 9), (RGBA{7, 22, 108, 255}));

  Image grey(4, 100);
  fill(grey, {100, 230, 240, 255});
  effect(grey, 5);
  // The two bands add up: 44 on every 6th row and 35 on the first two of every 49, so red is 100 +
  // 44 + 35 = 179 here. Green and blue stop at 255.
  EXPECT_EQ(grey.get(1, 0), (RGBA{179, 255, 255, 255}));  // y mod 6 = 0 and y mod 49 < 2
  EXPECT_EQ(grey.get(1, 1), (RGBA{135, 255, 255, 255}));
  EXPECT_EQ(grey.get(1, 2), (RGBA{100, 230, 240, 255}));
  EXPECT_EQ(grey.get(1, 6), (RGBA{144, 255, 255, 255}));
  EXPECT_EQ(grey.get(1, 49), (RGBA{135, 255, 255, 255}));
}

TEST_F(ComposeEffects, XeroxIsTwoInksAndKeepsNothingElse) {
  auto im = randomImage(9);
  effect(*im, 2);
  for (int y = 0; y < 32; y++)
    for (int x = 0; x < 32; x++) {
      RGBA c = im->get(x, y);
      // The random input also has clear and partial pixels, yet each result must be opaque.
      ASSERT_TRUE(c == (RGBA{16, 16, 26, 255}) || c == (RGBA{255, 255, 255, 255}));
    }
  Image white(32, 32);
  fill(white, {255, 255, 255, 255});
  effect(white, 2);  // L = 255 never falls below 142 - 64
  EXPECT_EQ(white.get(7, 7), (RGBA{255, 255, 255, 255}));
}

TEST_F(ComposeEffects, UnknownEffectsChangeNothing) {
  auto im = randomImage(10);
  Image a = *im;
  // 0 and 11 are the nearest numbers outside the valid range 1..10.
  for (int k : {0, 11, -1, 99}) effect(a, k);
  EXPECT_EQ(a, *im);
}

TEST_F(ComposeEffects, ExtraFxEqualToFxAppliesTwice) {
  put(2, randomImage(12));
  // Taken before any effect is set. It already contains the paper, so the comparison requires
  // effects to act on the finished page, not on the layer alone.
  Image plain = rendered();
  for (int k = 1; k <= 10; k++) {
    engine.doc.Fx = k;
    engine.doc.ExtraFx = k;
    Image want = plain;
    effect(want, k);
    Image once = want;
    effect(want, k);
    EXPECT_EQ(rendered(), want) << k;
    engine.doc.ExtraFx = 0;
    EXPECT_EQ(rendered(), once) << k;
    engine.doc.ExtraFx = 11;  // outside 1..10: no second effect
    EXPECT_EQ(rendered(), once) << k;
  }
  // A transparent render ignores the page effect, so Fx 2 and Fx 0 must give the same image.
  engine.transparent = true;
  engine.doc.Fx = 2;
  Image t = rendered();
  engine.doc.Fx = 0;
  EXPECT_EQ(rendered(), t);
}
