// A press goes to the hits of the last frame first, then to the canvas,
// where the current layer and tool decide what happens.
#include <cmath>

#include "ui/input_state.h"
#include "ui/kit.h"
#include "ui/pointer.h"
#include "ui_input_fixture.h"

using namespace tarn;
using tarn::testing::InputTest;

namespace {

using UiPointerRouting = InputTest;

uint8_t inkAt(int64_t slot, int x, int y) {
  // A slot whose first image is null has no ink yet, so it reads as alpha 0 instead of being
  // dereferenced.
  const auto& im = engine.layers[size_t(slot)][0];
  return im ? im->get(x, y).A : 0;
}

}  // namespace

// The press at (300, 260) lies inside the 40 x 40 hit that starts at (280, 240). The same point
// starts a stroke when no hit covers it, so the missing stroke and checkpoint show that the hit
// used up the press.
TEST_F(UiPointerRouting, APressOnAHitRunsItAndNeverReachesTheCanvas) {
  int pressed = 0;
  hit(280, 240, 40, 40, [&] { pressed++; });
  at(300, 260);
  down(1);
  EXPECT_EQ(pressed, 1);
  EXPECT_FALSE(engine.stroke);
  EXPECT_TRUE(engine.doc.Strokes.empty());
  EXPECT_TRUE(hist.history.empty());
  up();
}

TEST_F(UiPointerRouting, DrawingInksThePagePixelUnderTheCursor) {
  P start = windowToPage(300, 260), end = windowToPage(320, 260);
  // These two asserts pin the view: window (300, 260) is page (400, 400). The fixed page pixels
  // read below only make sense while that holds.
  ASSERT_DOUBLE_EQ(start.X, 400);
  ASSERT_DOUBLE_EQ(start.Y, 400);
  at(300, 260);
  down(1);
  ASSERT_TRUE(engine.stroke);
  at(320, 260);
  move(1);
  up();
  EXPECT_FALSE(engine.stroke);
  ASSERT_EQ(engine.doc.Strokes.size(), 1u);
  const Stroke& s = engine.doc.Strokes[0];
  EXPECT_EQ(s.Layer, 2);
  // One point comes from the press and one from the move; the release adds none.
  ASSERT_EQ(s.Points.size(), 2u);
  EXPECT_DOUBLE_EQ(s.Points[0].X, start.X);
  EXPECT_DOUBLE_EQ(s.Points[1].X, end.X);
  EXPECT_EQ(hist.history.size(), 1u);  // one checkpoint, taken before the stroke
  EXPECT_TRUE(hist.history[0].D.Strokes.empty());
  // Page x 410 lies between the two samples, so this reads ink from the line itself and not just
  // from a dab at its start.
  EXPECT_GT(inkAt(2, 410, 400), 0);
  EXPECT_EQ(inkAt(2, 410, 440), 0);  // 40 px away from a 4 px line
  EXPECT_EQ(engine.message, "Listo");
}

// Each case makes the layer or the tool refuse the press for one reason. With both flags set the
// message is the one for protection, so that check wins over the hidden one.
TEST_F(UiPointerRouting, RefusedPressesReportAndTakeNoCheckpoint) {
  struct Case {
    const char* what;
    int tool;
    // Changes the fresh page before the press; a plain function pointer is enough because the
    // lambdas capture nothing.
    void (*prepare)(Doc&);
    const char* message;
  };
  const Case cases[] = {
      {"hidden", 0, [](Doc& d) { d.Hidden[2] = true; }, "Capa oculta"},
      {"protected", 0, [](Doc& d) { d.Protect[2] = true; }, "Dibujo bloqueado"},
      {"protected and hidden", 1, [](Doc& d) { d.Protect[2] = d.Hidden[2] = true; }, "Dibujo bloqueado"},
      {"moved away", 0, [](Doc& d) { d.Place[2] = {900, 0, 100}; }, "Fuera de la capa"},
      {"bucket, hidden", 7, [](Doc& d) { d.Hidden[2] = true; }, "Capa oculta"},
      {"bucket, scaled, reading the visible layers", 7, [](Doc& d) { d.Place[2] = {0, 0, 150}; },
       "Desmarca leer capas visibles"},
  };
  for (const Case& c : cases) {
    // Run by hand so that flags, placement and message from the previous case don't leak into this
    // one. It has to come before the tool and the page are prepared.
    SetUp();
    engine.tool = c.tool;
    c.prepare(engine.doc);
    uint64_t rev = engine.revision;
    tap(300, 260);
    EXPECT_EQ(engine.message, c.message) << c.what;
    EXPECT_TRUE(engine.doc.Strokes.empty()) << c.what;
    EXPECT_TRUE(hist.history.empty()) << c.what;
    EXPECT_FALSE(engine.dirty) << c.what;
    EXPECT_GT(engine.revision, rev) << c.what;  // every press counts as a change of the view
  }
}

TEST_F(UiPointerRouting, TheTopBarAndTheStatusLineAreNotCanvas) {
  // With the page under every row, only the position in the window can decide whether a stroke
  // starts.
  placeView(1, {0, 0});  // the page covers the whole window
  const struct {
    int y;
    bool canvas;
  } rows[] = {{50, false}, {51, true}, {kit.sh - 23, true}, {kit.sh - 22, false}};
  for (auto r : rows) {
    at(100, r.y);
    down(1);
    EXPECT_EQ(engine.stroke, r.canvas) << "y " << r.y;
    // Ends the press before the next row is tried, since a press made while another is held would
    // be ignored.
    up();
  }
}

TEST_F(UiPointerRouting, APressBesideThePageDoesNothing) {
  // Differs in capitals from the "Listo" that a finished stroke leaves, so even that report would
  // be noticed.
  engine.message = "LISTO";
  tap(90, 260);        // left of the page
  tap(300, 60 + 675);  // just below it
  EXPECT_TRUE(engine.doc.Strokes.empty());
  EXPECT_EQ(engine.message, "LISTO");
}

TEST_F(UiPointerRouting, NoPressBeforeTheFirstLayout) {
  screen.scale = 0;
  int pressed = 0;
  // The hit covers the whole window, so the tap proves that hits are refused as well as the canvas
  // while the scale is 0.
  hit(0, 0, kit.sw, kit.sh, [&] { pressed++; });
  tap(300, 260);
  EXPECT_EQ(pressed, 0);
  EXPECT_TRUE(engine.doc.Strokes.empty());
}

TEST_F(UiPointerRouting, ModalLayersTakeThePressAwayFromTheCanvas) {
  kit.popup = "manual";
  tap(300, 260);
  // Each modal state is cleared before the next is set, so each has to stop the press by itself.
  // Strokes would pile up, which lets one check at the end cover all three taps.
  kit.popup.clear();
  form.open = true;
  tap(300, 260);
  form.open = false;
  screen.intro = true;
  tap(300, 260);
  EXPECT_TRUE(engine.doc.Strokes.empty());
}

TEST_F(UiPointerRouting, ASecondPressWhileOneIsHeldIsIgnored) {
  int pressed = 0;
  hit(600, 600, 50, 50, [&] { pressed++; });
  at(300, 260);
  down(1);
  at(350, 300);
  down(1);  // a mouse click during a pen stroke
  at(610, 610);
  // This one lands inside the hit at (600, 600), yet the held stroke keeps it from running.
  down(1);
  EXPECT_EQ(pressed, 0);
  up();
  EXPECT_EQ(engine.doc.Strokes.size(), 1u);
  EXPECT_EQ(hist.history.size(), 1u);
}

TEST_F(UiPointerRouting, SpaceDragPansEvenOverAButton) {
  int pressed = 0;
  hit(280, 240, 40, 40, [&] { pressed++; });
  input.space = true;
  at(300, 260);
  down(1);
  EXPECT_EQ(pressed, 0);
  EXPECT_TRUE(input.pan);
  EXPECT_TRUE(held());
  at(330, 250);
  move(1);
  at(335, 270);
  move(1);
  // The pan is the whole distance from the press point, 335 - 300 and 270 - 260. Adding up each
  // move's distance from the press would give 65 and 0.
  EXPECT_EQ(screen.panX, 35);
  EXPECT_EQ(screen.panY, 10);
  up();
  EXPECT_FALSE(input.pan);
  EXPECT_TRUE(engine.doc.Strokes.empty());
}

TEST_F(UiPointerRouting, ThePickerTakesThePageColourIntoThePaletteSlot) {
  engine.doc.Protect[2] = engine.doc.Hidden[2] = true;  // the picker reads the page, whatever the layer
  engine.ink = 3;
  selectTool(8);
  // The neighbouring slot is kept to show that only the slot chosen by the ink index changes.
  RGBA before = engine.colors[4];
  tap(300, 260);
  EXPECT_EQ(engine.colors[3], engine.doc.Paper);
  EXPECT_EQ(engine.colors[4], before);
  EXPECT_EQ(engine.tool, 0);
  EXPECT_TRUE(engine.doc.Strokes.empty());
  EXPECT_TRUE(hist.history.empty());  // the palette is not part of the page history
}

TEST_F(UiPointerRouting, TheStraightLineHoldsThePressPointAndTheLatest) {
  selectTool(9);
  at(300, 260);
  down(1);
  for (int x = 310; x < 400; x += 7) {
    // The small steps in y bend the path, so a tool that kept every sample would fail the count of
    // two points below.
    at(x, 260 + (x % 3));
    move(1);
  }
  at(420, 300);
  move(1);
  up();
  ASSERT_EQ(engine.doc.Strokes.size(), 1u);
  const auto& pts = engine.doc.Strokes[0].Points;
  ASSERT_EQ(pts.size(), 2u);
  EXPECT_DOUBLE_EQ(pts[0].X, 400);
  EXPECT_DOUBLE_EQ(pts[1].X, windowToPage(420, 300).X);
  EXPECT_DOUBLE_EQ(pts[1].Y, windowToPage(420, 300).Y);

  tap(500, 500);  // a click without motion
  EXPECT_EQ(engine.doc.Strokes[1].Points.size(), 1u);
}

TEST_F(UiPointerRouting, TheLineToolsOfTheLineMenuDrawNothingYet) {
  for (int t : {19, 21, 22, 24}) {
    selectTool(t);
    tap(300, 260);
    // A press left held here would make the next tool's tap be ignored and hide a failure.
    EXPECT_FALSE(held()) << t;
  }
  EXPECT_TRUE(engine.doc.Strokes.empty());
  EXPECT_TRUE(hist.history.empty());
}

TEST_F(UiPointerRouting, AnArmedSelectionTakesThePress) {
  armPick("rect");
  at(300, 260);
  down(1);
  EXPECT_TRUE(engine.selection.picking);
  at(320, 280);
  move(1);
  up();
  EXPECT_FALSE(engine.selection.picking);
  EXPECT_TRUE(engine.doc.Strokes.empty());
  ASSERT_TRUE(engine.selection.sel);
  // The drag started at page (400, 400), so (410, 410) is inside the rectangle and (450, 410) is
  // past its right edge.
  EXPECT_EQ(engine.selection.sel->get(410, 410), 255);
  EXPECT_EQ(engine.selection.sel->get(450, 410), 0);
}

TEST_F(UiPointerRouting, PanelDragsStayInsideTheWindow) {
  ASSERT_FALSE(screen.panels.empty());
  kit.drag = 0;
  // The grab is the cursor's offset within the panel: a cursor at (300, 200) puts the corner at
  // (290, 195). The other two moves run into the limits, which keep 60 rows free above and 22
  // below.
  kit.grab = {10, 5};
  const Panel p0 = screen.panels[0];
  const struct {
    Pt cursor;
    Pt at;
  } moves[] = {
      {{-50, 10}, {0, 60}},
      {{5000, 5000}, {kit.sw - p0.W, kit.sh - p0.H - 22}},
      {{300, 200}, {290, 195}},
  };
  for (auto m : moves) {
    kit.cursor = m.cursor;
    move(1);
    EXPECT_EQ(screen.panels[0].X, m.at.X);
    EXPECT_EQ(screen.panels[0].Y, m.at.Y);
  }
  // Taller than the window: it sticks at the top.
  screen.panels[0].H = 2000;
  move(1);
  EXPECT_EQ(screen.panels[0].Y, 60);
  up();
  EXPECT_EQ(kit.drag, -1);
}

TEST_F(UiPointerRouting, ASliderFollowsTheCursorUntilTheRelease) {
  std::vector<int> seen;
  // Set directly, without a press: moves pass the cursor's x to it, and the release clears it, so
  // 140 never arrives.
  kit.slide = [&](int x) { seen.push_back(x); };
  at(120, 300);
  move(1);
  at(130, 300);
  move(1);
  up();
  at(140, 300);
  move(1);
  EXPECT_EQ(seen, (std::vector<int>{120, 130}));
  EXPECT_FALSE(kit.slide);
}
