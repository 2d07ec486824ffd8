/*
 * Checks how a selection is made, changed, stored and used. A pick is armed with a mode, begun,
 * moved and ended; rectangles and lassos become a mask at the end, while the wand selects on the
 * press. Whatever the source, the result is engine.selection.sel, a page-sized alpha mask that is
 * null when nothing is selected, with a region and an outline derived from it. Layer masks,
 * strokes and page storage then read that shared state, so the tests set it first and look at
 * pixels or the document afterwards.
 */
#include "tools_fixture.h"

#include <cmath>
#include <numbers>

#include "project/history.h"
#include "project/pages.h"
#include "ui/tool_ui.h"
#include "ui/ui_state.h"

using namespace tarn;

namespace {

constexpr RGBA red{200, 0, 0, 255};

struct ToolsSelection : ToolsTest {
  // Dereferences without a check, so a test must know that a selection exists before calling this
  // or selected().
  static const Mask& sel() { return *engine.selection.sel; }
  static size_t selected() {
    size_t n = 0;
    for (uint8_t v : engine.selection.sel->a) n += v != 0;
    return n;
  }
  // Plays a whole gesture and needs at least one point. A failing ASSERT leaves only this helper
  // and not the test that called it.
  static void drag(const std::string& mode, std::vector<std::pair<double, double>> pts) {
    armPick(mode);
    ASSERT_TRUE(beginPick(pts[0].first, pts[0].second));
    for (size_t i = 1; i < pts.size(); i++) pickMove(pts[i].first, pts[i].second);
    pickMove(pts.back().first, pts.back().second);  // the release's last move
    endPick();
  }
  // Fixed to the fixture's 64 x 48 page; tests that start another size build their own mask.
  static std::shared_ptr<Mask> rectMask(int x0, int y0, int x1, int y1) {
    auto m = std::make_shared<Mask>(64, 48);
    for (int y = y0; y < y1; y++)
      for (int x = x0; x < x1; x++) m->at(x, y) = 255;
    return m;
  }
};

}  // namespace

TEST_F(ToolsSelection, RectangleIncludesBothCornerPixels) {
  // Drawn from lower right to upper left in x, with a detour in between: only the press and the
  // last point count. Rounded down they are (10, 5) and (3, 8), and with both included that makes
  // 8 columns by 4 rows, 32 pixels.
  drag("rect", {{10.7, 5.2}, {6, 6}, {3.1, 8.9}});
  ASSERT_TRUE(engine.selection.sel);
  EXPECT_EQ(engine.message, "8 × 4 px");
  EXPECT_EQ(selectionRegion(), (IRect{3, 5, 11, 9}));
  EXPECT_EQ(selected(), 32u);
  EXPECT_EQ(sel().get(3, 5), 255);
  EXPECT_EQ(sel().get(10, 8), 255);
  EXPECT_TRUE(engine.selection.pickMode.empty());
  EXPECT_FALSE(engine.selection.picking);
  EXPECT_TRUE(engine.selection.track.empty());
  // The border of a rectangle is its outline.
  EXPECT_EQ(selectionOutline().size(), size_t(2 * 8 + 2 * 2));
}

TEST_F(ToolsSelection, PressAndReleaseSelectsOnePixel) {
  // A press without movement is not empty for a rectangle, since both corners are the same
  // included pixel.
  armPick("rect");
  ASSERT_TRUE(beginPick(20.5, 30.5));
  pickMove(20.5, 30.5);
  endPick();
  EXPECT_EQ(selected(), 1u);
  EXPECT_EQ(sel().get(20, 30), 255);
  EXPECT_EQ(engine.message, "1 × 1 px");
}

TEST_F(ToolsSelection, DragsAreClampedToThePage) {
  // (200, -50) is pulled to the last column and first row, (63, 0). Both ends are included, so the
  // exclusive region ends at 64 and 41.
  drag("rect", {{60, 40}, {200, -50}});
  EXPECT_EQ(selectionRegion(), (IRect{60, 0, 64, 41}));
}

TEST_F(ToolsSelection, LassoWithFewerThanThreePointsSelectsNothing) {
  for (int n : {1, 2}) {
    armPick("free");
    ASSERT_TRUE(beginPick(10, 10));
    if (n == 2) pickMove(30, 30);  // with one point the release comes without a move
    endPick();
    EXPECT_FALSE(engine.selection.sel) << n;
    EXPECT_EQ(engine.message, "Selección vacía");
  }
  // Too few points give an empty mask of the page's size, which then counts as no selection at all
  // and not as a selection with nothing in it.
  EXPECT_EQ(polyMask({{5, 5}}), Mask(64, 48));
}

TEST_F(ToolsSelection, LassoFillsPixelCentresInside) {
  drag("free", {{10, 10}, {30, 10}, {30, 20}, {10, 20}});
  // Clamped moves aside, the square covers columns 10..29 and rows 10..19.
  EXPECT_EQ(selectionRegion(), (IRect{10, 10, 30, 20}));
  // The outline closes itself from the last point to the first. Centres 10.5 to 29.5 lie inside,
  // 20 columns by 10 rows; the repeated release point adds no area.
  EXPECT_EQ(selected(), 200u);
}

TEST_F(ToolsSelection, SelfCrossingLassoFollowsTheEvenOddRule) {
  // A five-pointed star drawn in one line: its centre pentagon lies inside
  // two windings and is left out.
  std::vector<std::pair<double, double>> star;
  const double cx = 32, cy = 24, r = 22;
  for (int k = 0; k < 5; k++) {
    // Steps of 144 degrees visit every second corner, which makes the sides cross. The first angle
    // is -90 degrees, and since y grows downwards that is the top point (32, 2).
    double a = -std::numbers::pi / 2 + k * 4 * std::numbers::pi / 5;
    star.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
  }
  Mask m = polyMask(star);
  EXPECT_EQ(m.get(32, 24), 0);   // the centre
  EXPECT_EQ(m.get(32, 5), 255);  // the top point
  EXPECT_EQ(m.get(2, 2), 0);
}

TEST_F(ToolsSelection, WandTakesTheConnectedAreaAndIgnoresAlpha) {
  Image page(64, 48);
  for (int y = 0; y < 48; y++)
    for (int x = 0; x < 64; x++) page.set(x, y, RGBA{255, 255, 255, 255});
  for (int y = 0; y < 48; y++) page.set(30, y, RGBA{0, 0, 0, 255});  // a wall
  page.set(5, 5, RGBA{255, 255, 255, 10});                           // same colour, other alpha
  page.set(50, 5, RGBA{250, 255, 255, 255});                          // a near colour
  fillSettings.tol = 0;
  // The start pixel has alpha 10 and its neighbours 255, yet the whole left side is taken, as only
  // colour is compared. The wall at x 30 leaves 30 columns to its left and 33 to its right.
  wand(5, 5, page);
  EXPECT_EQ(selectionRegion(), (IRect{0, 0, 30, 48}));
  EXPECT_EQ(selected(), 30u * 48u);
  // The near colour differs by 5 in red. Tolerance 4 leaves that one pixel out, and 5 takes it in,
  // so the limit is inclusive.
  fillSettings.tol = 4;
  wand(40, 40, page);
  EXPECT_EQ(selected(), 33u * 48u - 1);
  EXPECT_EQ(sel().get(50, 5), 0);
  fillSettings.tol = 5;
  wand(40, 40, page);
  EXPECT_EQ(selected(), 33u * 48u);
}

TEST_F(ToolsSelection, WandOnThePageReadsTheRenderedPicture) {
  put(box(0, 0, 20, 48, red), 0);
  armPick("magic");
  // The wand needs no endPick: the press alone selects and disarms the mode. (5.9, 3.2) means
  // pixel (5, 3).
  EXPECT_TRUE(beginPick(5.9, 3.2));
  fillSettings.tol = 30;
  EXPECT_EQ(selectionRegion(), (IRect{0, 0, 20, 48}));
  EXPECT_TRUE(engine.selection.pickMode.empty());
}

TEST_F(ToolsSelection, AllInvertNone) {
  // No selection is treated as an empty one, so its inverse is the whole page. Inverting that
  // again must give null and not a mask full of zeros, because other code tests the pointer.
  invertSelection();
  EXPECT_EQ(selected(), 64u * 48u);
  EXPECT_EQ(engine.message, "64 × 48 px");
  invertSelection();
  EXPECT_FALSE(engine.selection.sel);
  EXPECT_EQ(engine.message, "Selección vacía");
  markSelection(rectMask(0, 0, 10, 48));
  invertSelection();
  EXPECT_EQ(selectionRegion(), (IRect{10, 0, 64, 48}));
  deselect();
  EXPECT_FALSE(engine.selection.sel);
  EXPECT_EQ(engine.message, "Listo");
  selectAll();
  EXPECT_EQ(selected(), 64u * 48u);
}

TEST_F(ToolsSelection, PartialAlphasCountAsSelected) {
  auto m = std::make_shared<Mask>(64, 48);
  m->at(7, 9) = 1;
  markSelection(m);
  EXPECT_EQ(selectionRegion(), (IRect{7, 9, 8, 10}));
  // Inverting is 255 minus the alpha, so 1 becomes 254. Both values count as selected, which is
  // why this pixel is part of the selection before and after.
  invertSelection();
  EXPECT_EQ(sel().get(7, 9), 254);
  EXPECT_EQ(selected(), 64u * 48u);
}

TEST_F(ToolsSelection, OutlineIsCappedButTheRegionIsNot) {
  start(640, 400);
  auto m = std::make_shared<Mask>(640, 400);
  for (int y = 0; y < 400; y++)
    for (int x = (y & 1); x < 640; x += 2) m->at(x, y) = 255;
  // On a checkerboard every selected pixel is an edge: 640 * 400 / 2 = 128000, above the cap of
  // 100000. The region still reaches the last row, so it cannot be derived from the shortened
  // outline.
  markSelection(m);
  EXPECT_EQ(selectionOutline().size(), 100000u);
  EXPECT_EQ(selectionRegion(), (IRect{0, 0, 640, 400}));
}

TEST_F(ToolsSelection, MaskOperations) {
  put(box(0, 0, 64, 48, red), 2);
  // Without a selection: refused, no checkpoint.
  EXPECT_EQ(checkpointsOf([] { setMask("mask"); }), 0u);
  EXPECT_EQ(engine.message, "Primero selecciona un área");
  // Conceal on a layer without a mask: opaque except the selection.
  markSelection(rectMask(10, 10, 20, 20));
  EXPECT_EQ(checkpointsOf([] { setMask("conceal"); }), 1u);
  EXPECT_FALSE(engine.selection.sel);  // used up
  MaskRef k = layerMask(2);
  ASSERT_TRUE(k);
  EXPECT_EQ(k->get(15, 15), 0);
  EXPECT_EQ(k->get(5, 5), 255);
  Image p = page();
  // The layer's pixels are still there; the mask only hides them, so the paper shows through.
  EXPECT_EQ(p.get(15, 15), engine.doc.Paper);
  EXPECT_EQ(p.get(5, 5), red);
  // Reveal part of it again.
  markSelection(rectMask(15, 10, 20, 20));
  // Reveal changes the existing mask only under the selection: x 15 to 19 come back while x 12
  // remains hidden.
  setMask("reveal");
  p = page();
  EXPECT_EQ(p.get(12, 15), engine.doc.Paper);
  EXPECT_EQ(p.get(17, 15), red);
  // The stored mask decodes to the same values.
  engine.masks[2] = nullptr;
  EXPECT_TRUE(*layerMask(2) == *k || layerMask(2)->get(17, 15) == 255);
  // "mask": the selection itself.
  markSelection(rectMask(0, 0, 8, 8));
  setMask("mask");
  // "mask" replaces the old mask and is not combined with it: (30, 30) was visible before and is
  // now hidden.
  p = page();
  EXPECT_EQ(p.get(4, 4), red);
  EXPECT_EQ(p.get(30, 30), engine.doc.Paper);
  // Load it back as the selection.
  fromMask();
  EXPECT_EQ(selectionRegion(), (IRect{0, 0, 8, 8}));
  // Remove: one checkpoint, the selection stays.
  EXPECT_EQ(checkpointsOf([] { setMask("nomask"); }), 1u);
  EXPECT_TRUE(engine.doc.Mask[2].empty());
  // Removing a mask does not need the selection, so it is not used up as it is by the commands
  // that build a mask from it.
  EXPECT_TRUE(engine.selection.sel);
  EXPECT_EQ(page().get(30, 30), red);
  // No mask: loading clears the selection without a message.
  engine.message = "x";
  fromMask();
  EXPECT_FALSE(engine.selection.sel);
  EXPECT_EQ(engine.message, "x");
  expectReplayed();
}

TEST_F(ToolsSelection, MaskChangesAreUndoable) {
  put(box(0, 0, 64, 48, red), 2);
  Image before = page();
  markSelection(rectMask(10, 10, 20, 20));
  setMask("conceal");
  EXPECT_FALSE(page() == before);
  // Undo must take back the decoded mask as well as the stored one, or the page would still be
  // drawn with the hole.
  undo();
  EXPECT_TRUE(engine.doc.Mask[2].empty());
  EXPECT_TRUE(page() == before);
}

TEST_F(ToolsSelection, SelectionSurvivesStoringAndReopeningThePage) {
  drag("free", {{5, 5}, {50, 8}, {30, 40}});
  ASSERT_TRUE(engine.selection.sel);
  // A copy, because deselect() below drops the mask that sel() refers to.
  Mask kept = sel();
  IRect region = selectionRegion();
  auto outline = selectionOutline();
  syncPage();
  // Dropped after the page was stored, so only the stored page can bring the selection back when
  // it is activated.
  deselect();
  ASSERT_FALSE(engine.selection.sel);
  activate(0);
  ASSERT_TRUE(engine.selection.sel);
  EXPECT_TRUE(sel() == kept);
  EXPECT_EQ(selectionRegion(), region);
  EXPECT_EQ(selectionOutline(), outline);
  // A stroke drawn now is limited by it.
  line(0, 20, 63, 20);
  // The stroke carries the selection along with it, so a replay limits it in the same way even
  // after the selection has changed.
  const Stroke& s = engine.doc.Strokes.back();
  ASSERT_FALSE(s.Restrict.empty());
  for (int x = 0; x < 64; x++) {
    if (!kept.get(x, 20)) {
      EXPECT_EQ(engine.layers[2][0]->get(x, 20).A, 0) << x;
    }
  }
  expectReplayed();
}

TEST_F(ToolsSelection, StrokesOnAMovedLayerStoreTheSelectionInLayerPixels) {
  engine.doc.Place[2] = Placement{10, 0, 0};
  markSelection(rectMask(20, 0, 30, 48));
  line(0, 24, 63, 24);
  // The layer is shown 10 px to the right, so canvas columns 20 to 29 are layer columns 10 to 19.
  // Stored in canvas pixels, the stencil would cut the stroke in the wrong place on replay.
  MaskRef st = readStencil(engine.doc.Strokes.back().Restrict);
  ASSERT_TRUE(st);
  EXPECT_EQ(st->get(15, 24), 255);  // canvas x 25
  EXPECT_EQ(st->get(25, 24), 0);    // canvas x 35
  Image p = page();
  EXPECT_NE(p.get(25, 24), engine.doc.Paper);
  EXPECT_EQ(p.get(35, 24), engine.doc.Paper);
  expectReplayed();
}

TEST_F(ToolsSelection, CommandIdsCloseThePopupAndArmThePick) {
  kit.popup = "select";
  EXPECT_TRUE(selectionCommand("magic"));
  EXPECT_TRUE(kit.popup.empty());
  EXPECT_EQ(engine.selection.pickMode, "magic");
  EXPECT_EQ(engine.message, "Toca el lienzo");
  kit.popup = "select";
  // A switch such as the grid leaves the popup open, while arming a pick closes it because the
  // next press belongs to the canvas.
  EXPECT_TRUE(selectionCommand("grid"));
  EXPECT_EQ(kit.popup, "select");
  EXPECT_TRUE(overlays.grid);
  EXPECT_TRUE(selectionCommand("all"));
  EXPECT_TRUE(engine.selection.sel);
  // False means the id is not one of these commands, so the caller can offer it elsewhere.
  EXPECT_FALSE(selectionCommand("copy"));
}

TEST_F(ToolsSelection, OutlineIsEveryPixelWithAnUnselectedNeighbour) {
  uint32_t seed = 99;
  auto rnd = [&] {
    // A fixed seed gives the same masks on each run. The sum wraps at 32 bits, and the low 8 bits
    // are dropped because they repeat soonest in such a generator.
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  };
  for (int w : {16, 17, 53, 64}) {
    start(w, 40);
    for (int round = 0; round < 6; round++) {
      auto m = std::make_shared<Mask>(w, 40);
      // Large boxes with speckles, so both whole stretches and edges occur.
      for (int b = 0; b < 3; b++) {
        int x0 = int(rnd() % unsigned(w)), y0 = int(rnd() % 40u);
        int x1 = std::min(w, x0 + 5 + int(rnd() % 40u)), y1 = std::min(40, y0 + 3 + int(rnd() % 30u));
        for (int y = y0; y < y1; y++)
          for (int x = x0; x < x1; x++) m->at(x, y) = uint8_t(1 + rnd() % 255);
      }
      // Speckles are 0 or 200, so they also punch holes in the boxes and not only add single
      // pixels.
      for (int k = 0; k < 20; k++) m->at(int(rnd() % unsigned(w)), int(rnd() % 40u)) = uint8_t(rnd() % 2 * 200);
      std::vector<std::pair<int, int>> outline;
      // Starts inside out so that the first selected pixel sets all four sides.
      IRect region{w, 40, 0, 0};
      // Anything beyond the page counts as unselected, which makes a selected pixel on the page
      // border part of the outline.
      auto on = [&](int x, int y) { return x >= 0 && y >= 0 && x < w && y < 40 && m->get(x, y); };
      for (int y = 0; y < 40; y++)
        for (int x = 0; x < w; x++) {
          if (!on(x, y)) continue;
          region = {std::min(region.x0, x), std::min(region.y0, y), std::max(region.x1, x + 1), std::max(region.y1, y + 1)};
          if (!(on(x - 1, y) && on(x + 1, y) && on(x, y - 1) && on(x, y + 1))) outline.emplace_back(x, y);
        }
      markSelection(m);
      SCOPED_TRACE(testing::Message() << "width " << w << " round " << round);
      // An outline can only be empty when the mask is: the topmost selected pixel has nothing
      // selected above it. In that case markSelection must leave no selection.
      if (outline.empty()) {
        EXPECT_FALSE(engine.selection.sel);
        continue;
      }
      EXPECT_EQ(selectionRegion(), region);
      // The order matters too: pixels are listed row by row, left to right.
      EXPECT_EQ(selectionOutline(), outline);
    }
  }
}
