// A press on the canvas inks the page pixel shown under the cursor, however
// the view is zoomed, panned, turned or mirrored.
#include <cmath>
#include <vector>

#include "ui/screen.h"
#include "ui_input_fixture.h"

using namespace tarn;
using namespace tarn::testing;

namespace {
int inkAt(int x, int y) {
  const auto& f = engine.layers[2][0];
  return f ? f->get(x, y).A : 0;
}
}  // namespace

struct UiPointerView : InputTest {};

TEST_F(UiPointerView, InkLandsUnderTheCursorInEveryOrientation) {
  struct Case { const char* what; double zoom; int panX, panY, rotation, angle; bool mirror; };
  const Case cases[] = {
      {"fitted", 0, 0, 0, 0, 0, false},        {"zoomed and panned", 1.5, 40, -30, 0, 0, false},
      {"quarter turn", 0, 0, 0, 1, 0, false},  {"half turn mirrored", 0.8, -20, 10, 2, 0, true},
      {"free rotation", 0, 0, 0, 0, 30, false}, {"three quarters, tilted, mirrored", 0.6, 15, 25, 3, 15, true},
  };
  // Window pixels in the middle of the desk, clear of the panels.
  const Pt spots[] = {{560, 300}, {640, 480}, {500, 620}};
  for (const Case& c : cases) {
    SetUp();
    screen.zoom = c.zoom;
    screen.panX = c.panX;
    screen.panY = c.panY;
    screen.rotation = c.rotation;
    screen.angle = c.angle;
    screen.mirror = c.mirror;
    engine.size = 24;  // a dab a few screen pixels wide at every zoom
    renderUI();
    int drawn = 0;
    std::vector<Pt> inked;
    for (Pt w : spots) {
      P p = windowToPage(w.X, w.Y);
      if (p.X < 0 || p.Y < 0 || p.X >= engine.doc.W || p.Y >= engine.doc.H) continue;
      // Back to the window: the same pixel, give or take the rounding.
      Pt back = toScreen(p.X, p.Y);
      EXPECT_NEAR(back.X, w.X, 1) << c.what;
      EXPECT_NEAR(back.Y, w.Y, 1) << c.what;
      size_t before = engine.doc.Strokes.size();
      at(w.X, w.Y);
      down(1);
      up();
      ASSERT_EQ(engine.doc.Strokes.size(), before + 1) << c.what << " " << engine.message;
      const P& q = engine.doc.Strokes.back().Points[0];
      EXPECT_DOUBLE_EQ(q.X, p.X) << c.what;
      EXPECT_DOUBLE_EQ(q.Y, p.Y) << c.what;
      EXPECT_GT(inkAt(int(p.X), int(p.Y)), 0) << c.what;
      EXPECT_EQ(inkAt(int(p.X) + 40 < engine.doc.W ? int(p.X) + 40 : int(p.X) - 40, int(p.Y)), 0) << c.what;
      drawn++;
      inked.push_back(w);
    }
    EXPECT_GE(drawn, 2) << c.what;
    // The next frame shows the ink right under where the pointer pressed.
    changed();
    renderUI();
    for (Pt w : inked) {
      RGBA px = kit.screen.get(w.X, w.Y);
      EXPECT_LT(px.R + px.G + px.B, 300) << c.what << " at window " << w.X << "," << w.Y;
    }
  }
}
