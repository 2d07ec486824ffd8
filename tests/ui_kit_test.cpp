// The widget kit: fills, bevels, title bars, buttons, sliders, check boxes,
// hits, tool glyphs, cutting text and the faces text is drawn with.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "engine/engine_state.h"
#include "engine/history_state.h"
#include "ui/kit.h"
#include "ui/locale.h"
#include "ui/new_project.h"
#include "ui/screen_state.h"
#include "engine/utf8.h"

using namespace tarn;

namespace {

// Draws widgets into kit.screen, a small image in memory, and compares single pixels or the whole
// picture with what is expected. Drawing a control also registers a rectangle and a callback in
// kit.hits; pressHit runs the callback under a point, and a slider leaves a second one in
// kit.slide for the drag. Text is checked by drawing the same words directly with the expected
// face and position. A pixel that still equals kBack counts as untouched.
constexpr RGBA kBack{1, 2, 3, 255};

struct UiKitTest : ::testing::Test {
  void SetUp() override {
    resetKit();
    locale.language = 0;
    kit.sw = 240;
    kit.sh = 160;
    // The size must be set before this call, which fits the image to it, and clear needs that
    // image.
    beginLayout();
    clear();
  }
  // The language is a global, so a test that switches it would change the labels of the tests
  // after it.
  void TearDown() override { locale.language = 0; }
  // Only pixels are repainted: hits registered earlier stay in the list.
  static void clear() { rect(0, 0, kit.sw, kit.sh, kBack); }
  static RGBA px(int x, int y) { return kit.screen.get(x, y); }
  // True when some pixel of the rectangle differs from the background.
  static bool inked(int x0, int y0, int x1, int y1) {
    // x1 and y1 are exclusive, as in the hit rectangles.
    for (int y = y0; y < y1; y++)
      for (int x = x0; x < x1; x++)
        if (!(px(x, y) == kBack)) return true;
    return false;
  }
};

}  // namespace

TEST_F(UiKitTest, ScreenFollowsTheClientSizeAndLayoutEmptiesTheHits) {
  EXPECT_EQ(kit.screen.w, 240);
  EXPECT_EQ(kit.screen.h, 160);
  hit(0, 0, 5, 5, [] {});
  // Only the address is compared later, to show that a layout of the same size keeps the buffer.
  const uint8_t* before = kit.screen.px.data();
  beginLayout();
  EXPECT_TRUE(kit.hits.empty());
  EXPECT_EQ(kit.screen.px.data(), before);  // same size: reused
  kit.sw = 100;
  beginLayout();
  EXPECT_EQ(kit.screen.w, 100);
  EXPECT_EQ(kit.screen.h, 160);
}

TEST_F(UiKitTest, RectMirrorsNegativeSizesAndReplacesAlpha) {
  // A width of -5 from x = 20 covers columns 15 to 19, and a height of -3 covers rows 17 to 19.
  // The transparent colour must be stored as it is; blending it would leave the background.
  rect(20, 20, -5, -3, RGBA{0, 0, 0, 0});
  EXPECT_EQ(px(15, 17), (RGBA{0, 0, 0, 0}));
  EXPECT_EQ(px(19, 19), (RGBA{0, 0, 0, 0}));
  EXPECT_EQ(px(20, 19), kBack);
  EXPECT_EQ(px(19, 20), kBack);
  EXPECT_EQ(px(14, 17), kBack);
  // Eleven rows from -10 end at row 0, so just the top row of the image is painted.
  rect(-10, -10, 1000, 11, navy);  // clipped, no fault
  EXPECT_EQ(px(0, 0), navy);
  EXPECT_EQ(px(239, 0), navy);
}

TEST_F(UiKitTest, BevelEdges) {
  // (x, y, expected) for a 20 x 12 box at (10, 10).
  const std::vector<std::tuple<int, int, RGBA, RGBA>> cases = {
      // x, y, raised, down
      {10, 10, white, dark},  // top-left corner
      {28, 10, white, dark},  // top edge
      {10, 20, white, dark},  // left edge
      {29, 10, dark, white},  // right edge
      {29, 21, dark, white},  // bottom-right corner
      {15, 21, dark, white},  // bottom edge
      {11, 11, shade, shade}, // inner ring
      {28, 20, shade, shade},
      {12, 12, face, face},   // fill
      {27, 19, face, face},
      {30, 15, kBack, kBack}, // outside
      {15, 22, kBack, kBack},
  };
  // Both states use the same points: only the outer ring swaps white and dark, while the inner
  // ring and the fill stay the same.
  for (bool down : {false, true}) {
    clear();
    bevel(10, 10, 20, 12, face, down);
    for (auto& [x, y, raised, sunk] : cases)
      EXPECT_EQ(px(x, y), down ? sunk : raised) << x << "," << y << " down " << down;
  }
}

TEST_F(UiKitTest, TitleBarGradient) {
  grad(0, 30, 100, "");
  // The colour changes evenly from left to right: red is 7 at column 0, 32 at column 50 and 57 at
  // column 99.
  EXPECT_EQ(px(0, 30), (RGBA{7, 22, 100, 255}));
  EXPECT_EQ(px(50, 40), (RGBA{32, 63, 138, 255}));
  EXPECT_EQ(px(99, 48), (RGBA{57, 104, 176, 255}));
  EXPECT_EQ(px(99, 49), kBack);  // 19 rows high
  EXPECT_EQ(px(100, 30), kBack);
}

namespace {

// The screen after drawing text t at (x, baseline) over a bevel, the way a
// button of that text is expected to look.
Image expectedButton(int x, int y, int w, const std::string& t, int tx) {
  // The whole kit is copied and put back, so drawing the reference does not disturb the picture or
  // the hits under test.
  UiKit saved = kit;
  rect(0, 0, kit.sw, kit.sh, kBack);
  bevel(x, y, w, 23, face, false);
  // The baseline lies 15 px below the top of a button 23 px high.
  drawText(kit.screen, fonts.normal, tx, y + 15, t, dark);
  Image out = kit.screen;
  kit = saved;
  return out;
}

}  // namespace

TEST_F(UiKitTest, ButtonCentresFittingTextAndCutsWiderText) {
  initFonts();
  const std::string text = "Guardar copia";
  // Expected positions come from the measured width, so they hold whatever the font's exact
  // metrics are.
  const int tw = textWidth(fonts.normal, text);
  // Fits exactly in w - 5: drawn whole, 2 px from the left.
  btn(10, 10, tw + 5, text, false, [] {});
  EXPECT_TRUE(kit.screen == expectedButton(10, 10, tw + 5, text, 12));
  // Room to spare: centred.
  clear();
  btn(10, 10, tw + 25, text, false, [] {});
  // The 25 spare pixels are halved downwards, which puts the text 12 px from the left edge.
  EXPECT_TRUE(kit.screen == expectedButton(10, 10, tw + 25, text, 10 + 12));
  // One pixel too wide: the longest prefix that fits w - 4 with "…".
  clear();
  const int w = tw + 4;
  std::u32string rs = runes(text), keep;
  // Tries prefixes from the longest down and stops at the first that fits together with the
  // ellipsis. It works on code points, so a character of several bytes is not split.
  for (size_t k = rs.size(); k-- > 0;) {
    std::string cand = utf8(rs.substr(0, k)) + "…";
    if (textWidth(fonts.normal, cand) <= w - 4) { keep = rs.substr(0, k); break; }
  }
  // These two checks make sure the case really cuts: some text is left and some is gone.
  ASSERT_FALSE(keep.empty());
  ASSERT_LT(keep.size(), rs.size());
  const std::string cut = utf8(keep) + "…";
  const int cw = textWidth(fonts.normal, cut);
  btn(10, 10, w, text, false, [] {});
  // The text starts at least 1 px from the left edge, even when centring would give less.
  EXPECT_TRUE(kit.screen == expectedButton(10, 10, w, cut, 10 + std::max((w - cw) / 2, 1)));
}

TEST_F(UiKitTest, NarrowButtonShowsTheEllipsisAloneAndOnButtonsAreSunken) {
  initFonts();
  btn(10, 10, 6, "Guardar", false, [] {});
  int ew = textWidth(fonts.normal, "…");
  // The long expression is a halving that rounds down for negative numbers too, where C++ division
  // rounds towards zero: a spare width of -3 gives -2, not -1. The minimum of 1 then applies.
  Image want = expectedButton(10, 10, 6, "…", 10 + std::max((6 - ew) >= 0 ? (6 - ew) / 2 : -((1 - (6 - ew)) / 2), 1));
  EXPECT_TRUE(kit.screen == want);
  clear();
  btn(40, 40, 60, "", true, [] {});
  // A sunken button has the dark edge at the top left and the white one at the bottom right.
  EXPECT_EQ(px(40, 40), dark);
  EXPECT_EQ(px(99, 62), white);
  EXPECT_EQ(px(45, 50), onFace);
  // The first button's hit is still there, so the second one has index 1.
  ASSERT_EQ(kit.hits.size(), 2u);
  EXPECT_EQ(kit.hits[1].R, (IRect{40, 40, 100, 63}));
}

TEST(UiSlider, KnobOffset) {
  // value, lo, hi, offset
  const std::vector<std::tuple<int64_t, int64_t, int64_t, int>> cases = {
      {0, 0, 100, 0}, {50, 0, 100, 38}, {100, 0, 100, 76}, {150, 0, 100, 76},
      {-5, 0, 100, 0}, {1, 0, 3, 25}, {-10, -20, 20, 19}, {2, 1, 2, 76},
  };
  // The knob has 76 px of travel: the offset is (value - lo) * 76 / (hi - lo), kept within 0 and
  // 76. For -10 in -20..20 that is 10 * 76 / 40 = 19, and 1 in 0..3 gives 25.33, cut to 25.
  for (auto& [v, lo, hi, k] : cases) EXPECT_EQ(knobOffset(v, lo, hi), k) << v << " in " << lo << ".." << hi;
}

TEST(UiSlider, DragArithmeticRoundsHalvesAwayFromZeroAndClamps) {
  // cursor, lo, hi, value; track left t = 100, so the knob centre is at 105.
  const std::vector<std::tuple<int, int64_t, int64_t, int64_t>> cases = {
      {105, 0, 76, 0},   {106, 0, 76, 1},    {181, 0, 76, 76},  {400, 0, 76, 76},
      {20, 0, 76, 0},    {106, 0, 38, 1},    // 0.5 -> 1
      {108, 0, 38, 2},   // 1.5 -> 2
      {110, 0, 38, 3},   // 2.5 -> 3, not 2
      {105, 10, 20, 10}, {-50, 10, 20, 10},  {500, 10, 20, 20},
      {143, -50, 26, -12},
  };
  // The distance from 105 is scaled by (hi - lo) / 76 and added to lo. A cursor at 143 is 38 px
  // along, so in -50..26 the value is -50 + 38 = -12.
  for (auto& [c, lo, hi, v] : cases) EXPECT_EQ(slideValue(c, 100, lo, hi), v) << c << " in " << lo << ".." << hi;
}

TEST_F(UiKitTest, SliderPressSetsTheValueAndTheDragFollowsTheCursor) {
  int value = 50;
  slider(10, 20, 200, "Grosor", value, 0, 100);
  // The track starts 87 px before the right end, here at 123. The value 50 puts the knob at offset
  // 38, so it covers columns 161 to 170.
  const int t = 10 + 200 - 87;
  const int k = knobOffset(50, 0, 100);
  EXPECT_EQ(px(t + k, 20), white);        // knob: raised bevel 10 x 16
  EXPECT_EQ(px(t + k + 9, 35), dark);
  EXPECT_EQ(px(t + k + 5, 28), face);
  EXPECT_EQ(px(t + k + 10, 26), shade);   // track beside the knob
  EXPECT_EQ(px(t + k + 10, 28), white);
  EXPECT_TRUE(inked(10, 20, t - 10, 36)); // the label
  ASSERT_EQ(kit.hits.size(), 1u);
  // The hit reaches 2 px beyond the track on the left and 2 px beyond the slider's right end, so a
  // press at either extreme is easy to make.
  EXPECT_EQ(kit.hits[0].R, (IRect{10 + 200 - 89, 19, 10 + 200 + 2, 38}));

  // The centre of the knob as drawn, so the press must give back the same value: 38 / 76 of 100 is
  // 50.
  kit.cursor = {t + 5 + 38, 25};
  ASSERT_TRUE(pressHit(kit.cursor));
  EXPECT_EQ(value, 50);
  ASSERT_TRUE(kit.slide);
  // A drag passes just the cursor's x, and positions beyond either end stop at the limit.
  kit.slide(t - 40);
  EXPECT_EQ(value, 0);
  kit.slide(t + 300);
  EXPECT_EQ(value, 100);
  endDrags();
  EXPECT_FALSE(kit.slide);
  // The label is not part of the hit.
  EXPECT_FALSE(pressHit({20, 25}));
}

TEST_F(UiKitTest, DocumentSliderTakesOneCheckpointPerDrag) {
  resetEngine();
  resetHistory();
  start(32, 32);
  engine.dirty = false;
  // A reference, so the slider and the checks work on the document's own number for the current
  // layer.
  int64_t& opacity = engine.doc.Opacity[size_t(engine.layer)];
  opacity = 100;
  slider(10, 20, 200, "Opacidad", opacity, 0, 100);
  // The knob's centre at offset 0, so the press alone takes the opacity from 100 to 0.
  kit.cursor = {10 + 200 - 87 + 5, 25};
  size_t before = hist.history.size();
  ASSERT_TRUE(pressHit(kit.cursor));
  EXPECT_EQ(opacity, 0);
  EXPECT_EQ(hist.history.size(), before + 1);
  // The checkpoint must be taken before the value is written, or undo would bring back 0.
  EXPECT_EQ(hist.history.back().D.Opacity[size_t(engine.layer)], 100);  // the page before the change
  // Cleared after the press, so the check below shows that the drag itself marks the document as
  // changed.
  engine.dirty = false;
  // Nine moves, from 120 to 280. The last lies beyond the track and gives 100, and none of them
  // adds a checkpoint.
  for (int c = 120; c < 300; c += 20) kit.slide(c);
  EXPECT_EQ(opacity, 100);
  EXPECT_EQ(hist.history.size(), before + 1);
  EXPECT_TRUE(engine.dirty);

  // A tool setting is not a page change.
  beginLayout();
  engine.dirty = false;
  // The range 1..77 spans 76 steps over 76 px, so each pixel is one unit: 15 px along gives 16.
  slider(10, 60, 200, "Grosor", engine.size, 1, 77);
  kit.cursor = {10 + 200 - 87 + 20, 65};
  ASSERT_TRUE(pressHit(kit.cursor));
  EXPECT_EQ(engine.size, 1 + 15);
  EXPECT_EQ(hist.history.size(), before + 1);
  EXPECT_FALSE(engine.dirty);
}

TEST_F(UiKitTest, CheckBoxTogglesThroughItsHit) {
  bool flag = false;
  chk(10, 10, 80, "Reglas", flag);
  EXPECT_EQ(px(10, 10), dark);   // sunken white box
  EXPECT_EQ(px(23, 23), white);
  EXPECT_EQ(px(15, 15), white);  // no mark yet
  EXPECT_TRUE(inked(28, 10, 90, 24));
  EXPECT_TRUE(pressHit({12, 12}));
  EXPECT_TRUE(flag);
  // The same hit is pressed again without a new layout, so the callback has to flip the current
  // value, not one saved when the box was drawn.
  EXPECT_TRUE(pressHit({89, 26}));  // far corner of (10, 10)-(90, 27)
  EXPECT_FALSE(flag);
  EXPECT_FALSE(pressHit({90, 12}));
  EXPECT_FALSE(pressHit({12, 27}));
  flag = true;
  clear();
  chk(10, 10, 80, "", flag);
  // Mark pixels may be blends of navy and white, so they are recognised by blue exceeding red by
  // more than 20. An exact colour would be too strict.
  bool mark = false;
  for (int y = 11; y < 23; y++)
    for (int x = 12; x < 23; x++) mark |= px(x, y).B > px(x, y).R + 20;  // navy ink on white
  EXPECT_TRUE(mark);
}

TEST_F(UiKitTest, LaterHitWinsAndRectanglesAreHalfOpenAndNormalised) {
  std::string got;
  hit(0, 0, 100, 100, [&] { got += "a"; });
  hit(50, 50, -20, -20, [&] { got += "b"; });  // (30, 30)-(50, 50)
  EXPECT_EQ(kit.hits[1].R, (IRect{30, 30, 50, 50}));
  // point, what runs
  const std::vector<std::tuple<Pt, std::string>> cases = {
      {{30, 30}, "b"}, {{49, 49}, "b"}, {{50, 49}, "a"}, {{29, 40}, "a"},
      {{99, 99}, "a"}, {{100, 50}, ""}, {{-1, 0}, ""},
  };
  // An empty expected string means that no hit lies there, and pressHit must then return false.
  // Where the two overlap only the later one runs; its edge at 50 already belongs to the first.
  for (auto& [p, want] : cases) {
    got.clear();
    EXPECT_EQ(pressHit(p), !want.empty()) << p.X << "," << p.Y;
    EXPECT_EQ(got, want) << p.X << "," << p.Y;
  }
}

TEST_F(UiKitTest, AHitMayEmptyTheListItRunsFrom) {
  int runs = 0;
  // The callback empties the list that holds it, as a press that starts a new layout does.
  // pressHit therefore must not depend on the list entry while the callback runs.
  hit(0, 0, 10, 10, [&] { runs++; kit.hits.clear(); hit(0, 0, 10, 10, [] {}); });
  EXPECT_TRUE(pressHit({5, 5}));
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(kit.hits.size(), 1u);
}

TEST_F(UiKitTest, ToolGlyphs) {
  const RGBA brown{176, 86, 25, 255}, eraser{187, 71, 99, 255}, bucket{16, 98, 152, 255};
  // tool, i, j, colour (kBack: left alone)
  const std::vector<std::tuple<int, int, int, RGBA>> cases = {
      {0, 5, 5, navy},   {0, 0, 0, kBack},  {0, 8, 4, brown},  {0, 9, 4, kBack}, {0, 7, 5, navy},
      {1, 9, 4, brown},  {1, 10, 4, kBack}, {2, 11, 3, brown}, {8, 11, 3, brown}, {8, 11, 4, kBack},
      {3, 0, 0, navy},   {3, 1, 3, navy},   {3, 1, 2, kBack},
      {4, 3, 6, navy},   {4, 3, 5, kBack},
      {6, 4, 4, eraser}, {6, 10, 4, kBack}, {6, 3, 4, kBack},
      {7, 6, 6, bucket}, {7, 6, 1, bucket}, {7, 6, 0, kBack}, {7, 9, 9, kBack},
      {9, 0, 11, navy},  {9, 11, 0, navy},  {9, 5, 5, kBack},
  };
  // i and j count from the glyph's top-left corner, and the kBack rows check that a glyph leaves
  // the pixels around its shape alone.
  for (auto& [n, i, j, c] : cases) {
    clear();
    icon(20, 30, n);
    EXPECT_EQ(px(20 + i, 30 + j), c) << "tool " << n << " at " << i << "," << j;
  }
  clear();
  icon(20, 30, 5);
  EXPECT_TRUE(inked(20, 30, 32, 42));
  // The glyph's ink must not spill above its 12 px cell or to the right of it.
  EXPECT_FALSE(inked(0, 0, 240, 30) || inked(32, 30, 240, 160));
  clear();
  // Tool 10 has no glyph, so nothing may be drawn.
  icon(20, 30, 10);
  EXPECT_FALSE(inked(0, 0, 240, 160));
}

TEST_F(UiKitTest, ShortTextCutsToWidthWithoutEllipsis) {
  initFonts();
  const std::string text = "Recortar a la capa inferior";
  const std::u32string rs = runes(text);
  for (size_t k = 1; k <= rs.size(); k++) {
    std::string prefix = utf8(rs.substr(0, k));
    // Given exactly the width of a prefix, the cut must return that prefix: an exact fit counts as
    // fitting.
    EXPECT_EQ(shortText(text, textWidth(fonts.normal, prefix)), prefix);
  }
  EXPECT_EQ(shortText(text, textWidth(fonts.normal, "R") - 1), "");
  EXPECT_EQ(shortText(text, 0), "");
  EXPECT_EQ(shortText("", 50), "");
  // At most 120 characters are returned, however much room there is.
  EXPECT_EQ(shortText(std::string(200, 'i'), 100000), std::string(120, 'i'));
  EXPECT_EQ(shortText("Grosor", 100000), "Grosor");  // not translated
}

TEST_F(UiKitTest, DialogBoxIsCentredAndItsCloseButtonEndsPopupAndCapture) {
  kit.popup = "settings";  // the dialog is drawn while its popup is open
  // (240 - 101) / 2 = 69, (160 - 51) / 2 = 54
  Pt at = dialogBox("Opciones", 101, 51);
  EXPECT_EQ(at, (Pt{69 + 12, 54 + 32}));
  EXPECT_EQ(px(69, 54), white);                    // raised frame
  EXPECT_EQ(px(69 + 101 + 2, 54 + 51 + 2), dark);  // drop shadow
  EXPECT_EQ(px(72, 57), (RGBA{7, 22, 100, 255}));  // title bar
  ASSERT_EQ(kit.hits.size(), 1u);
  EXPECT_EQ(kit.hits[0].R, (IRect{69 + 101 - 99, 54 + 51 - 40, 69 + 101 - 99 + 87, 54 + 51 - 40 + 23}));
  kit.bindNext = "undo";
  EXPECT_TRUE(pressHit({69 + 101 - 99 + 40, 54 + 51 - 30}));
  EXPECT_EQ(kit.popup, "");
  EXPECT_EQ(kit.bindNext, "");
  // Wider than the window: the origin is floored, not truncated.
  beginLayout();
  EXPECT_EQ(dialogBox("", 251, 40).X, -6 + 12);  // (240 - 251) / 2 floors to -6
}

TEST_F(UiKitTest, FacesAreTwelveAndTwentyOnePixels) {
  initFonts();
  EXPECT_EQ(fonts.normal.px, 12);
  EXPECT_EQ(fonts.bold.px, 12);
  EXPECT_EQ(fonts.headline.px, 21);
  const Glyph& n = glyph(fonts.normal, U'H');
  const Glyph& b = glyph(fonts.bold, U'H');
  const Glyph& h = glyph(fonts.headline, U'H');
  EXPECT_GE(n.h, 8);
  EXPECT_LE(n.h, 10);
  EXPECT_GE(h.h, 14);
  EXPECT_LE(h.h, 17);
  // Different bitmaps show that bold is a face of its own and not the normal one loaded twice.
  EXPECT_NE(n.cov, b.cov);
  EXPECT_EQ(n.advance % 64, 0);  // hinted advances are whole pixels
  // Advances are in 1/64 px, and adding 63 before the shift rounds the sum up to whole pixels.
  EXPECT_EQ(textWidth(fonts.normal, "HH"), int((2 * n.advance + 63) >> 6));
}

TEST_F(UiKitTest, RussianLabelDrawsCyrillicGlyphsWithTheSansFace) {
  initFonts();
  locale.language = 2;
  const std::string ru = tr("Archivo");
  ASSERT_EQ(ru, "Файл");
  EXPECT_EQ(&faceFor(ru, fonts.normal), &fonts.normal);
  // The shape drawn for a character the font lacks. A letter with the same bitmap and width would
  // be missing from the face.
  const Glyph& tofu = notdef(fonts.normal);
  for (char32_t r : runes(ru)) {
    const Glyph& g = glyph(fonts.normal, r);
    EXPECT_FALSE(g.cov.empty());
    EXPECT_FALSE(g.cov == tofu.cov && g.w == tofu.w) << uint32_t(r);
  }
  label(10, 10, "Archivo", dark, fonts.normal);
  Image want(kit.sw, kit.sh);
  // The first swap keeps the label's picture while the reference is drawn on a blank screen, and
  // the second puts each back under its own name. The label's y of 10 corresponds to a baseline at
  // 21.
  std::swap(want, kit.screen);
  clear();
  drawText(kit.screen, fonts.normal, 10, 21, "Файл", dark);
  std::swap(want, kit.screen);
  EXPECT_TRUE(kit.screen == want);
  EXPECT_TRUE(inked(10, 10, 60, 25));
}

TEST_F(UiKitTest, JapaneseTextIsDrawnWhollyWithTheJapaneseFace) {
  initFonts();
  locale.language = 3;
  const std::string ja = tr("Archivo");
  ASSERT_EQ(ja, "ファイル");
  label(10, 10, "Archivo", dark, fonts.normal);
  EXPECT_TRUE(fonts.jpReady);
  EXPECT_EQ(&faceFor(ja, fonts.bold), &fonts.jface);
  EXPECT_EQ(fonts.jface.px, 12);
  ASSERT_NE(fonts.jf, nullptr);
  EXPECT_NE(fonts.jf, fonts.jface.ft);
  const Glyph& tofu = notdef(fonts.jface);
  for (char32_t r : runes(ja)) {
    const Glyph& g = glyph(fonts.jface, r);
    EXPECT_FALSE(g.cov.empty());
    EXPECT_FALSE(g.cov == tofu.cov && g.w == tofu.w) << uint32_t(r);
  }
  // Copied before clearing, because the reference is drawn on the same screen.
  Image got = kit.screen;
  clear();
  drawText(kit.screen, fonts.jface, 10, 21, ja, dark);
  EXPECT_TRUE(got == kit.screen);
  EXPECT_TRUE(inked(10, 8, 80, 25));

  // Latin letters next to a kana use the Japanese face too; Cyrillic and
  // accented Latin alone do not.
  locale.language = 0;
  clear();
  label(10, 40, "Tarn ア", dark, fonts.normal);
  got = kit.screen;
  clear();
  drawText(kit.screen, fonts.jface, 10, 51, "Tarn ア", dark);
  EXPECT_TRUE(got == kit.screen);
  EXPECT_EQ(&faceFor("Añadir Файл", fonts.normal), &fonts.normal);
  // U+3000 and U+2FFF are neighbours, so this pair fixes where the Japanese face begins to be
  // chosen.
  EXPECT_EQ(&faceFor("\u3000", fonts.normal), &fonts.jface);
  EXPECT_EQ(&faceFor("\u2FFF", fonts.normal), &fonts.normal);

  // Russian mixed into Japanese text is drawn with the Japanese face: it
  // must have the Cyrillic letters too.
  for (char32_t r : runes("Слой レイヤー")) {
    // A space has no ink, so its shape says nothing about whether the face has the letters.
    if (r == U' ') continue;
    const Glyph& g = glyph(fonts.jface, r);
    EXPECT_FALSE(g.cov == tofu.cov && g.w == tofu.w) << uint32_t(r);
  }
}

TEST_F(UiKitTest, APressOnAHitOfAnotherSceneDoesNothing) {
  // Each row: the change between the frame that drew the hit and the press.
  struct Change {
    const char* what;
    void (*apply)();
    void (*undo)();
  };
  const Change changes[] = {
      {"its popup closed", [] { kit.popup.clear(); }, [] { kit.popup = "index"; }},
      {"another popup opened", [] { kit.popup = "tabs"; }, [] { kit.popup = "index"; }},
      {"a menu opened", [] { screen.menu = 2; }, [] { screen.menu = -1; }},
      {"the form opened", [] { form.open = true; }, [] { form.open = false; }},
      {"the start screen came", [] { screen.intro = true; }, [] { screen.intro = false; }},
      {"a replay started", [] { engine.replay = true; }, [] { engine.replay = false; }},
  };
  for (const Change& c : changes) {
    kit.popup = "index";
    beginLayout();
    int runs = 0;
    hit(10, 10, 50, 20, [&runs] { runs++; });
    c.apply();
    EXPECT_TRUE(pressHit({20, 15})) << c.what;  // taken, so it reaches nothing beneath
    EXPECT_EQ(runs, 0) << c.what;
    c.undo();
    EXPECT_TRUE(pressHit({20, 15})) << c.what;
    EXPECT_EQ(runs, 1) << c.what;
  }
  kit.popup.clear();
}
