// The canvas between frames: the view cache reused while nothing changed and
// refreshed by a new revision, frame or view rectangle; the partial
// recomposition during a stroke in light mode gives the pixels of a full one.
#include <cmath>

#include "engine/compose.h"
#include "project/capture.h"
#include "ui_screen_fixture.h"

using namespace tarn;
using tarn::testing::ScreenTest;

namespace {

struct UiScreenCache : ScreenTest {
  void SetUp() override {
    ScreenTest::SetUp();
    start(200, 160);
    screen.zoom = 1;
  }
  // The screen pixel that shows page pixel (x, y) in a straight view at scale 1.
  static RGBA shown(int x, int y) { return px(screen.origin.X + x, screen.origin.Y + y); }
  static void line(double x0, double y0, double x1, double y1) {
    beginStroke(x0, y0, 1);
    for (int i = 1; i <= 10; i++) addSample(x0 + (x1 - x0) * i / 10, y0 + (y1 - y0) * i / 10, 0.6);
    endStroke();
  }
};

constexpr RGBA kRed{200, 20, 20, 255};

}  // namespace

TEST_F(UiScreenCache, UnchangedFrameReusesTheCachedView) {
  renderUI();
  EXPECT_EQ(shown(10, 10), engine.doc.Paper);
  // A change the view has not been told about (no new revision) does not show.
  engine.doc.Paper = kRed;
  renderUI();
  EXPECT_EQ(shown(10, 10), RGBA(engine.colors[17]));
  changed();
  renderUI();
  EXPECT_EQ(shown(10, 10), kRed);
}

TEST_F(UiScreenCache, FrameAndViewRectangleRefreshTheCache) {
  renderUI();
  engine.doc.Paper = kRed;
  engine.frame = 1;  // another animation frame
  renderUI();
  EXPECT_EQ(shown(10, 10), kRed);
  engine.doc.Paper = white;
  screen.panX = 5;  // another view rectangle
  renderUI();
  EXPECT_EQ(shown(10, 10), white);
  engine.doc.Paper = navy;
  renderUI();  // the same again: reused
  EXPECT_EQ(shown(10, 10), white);
}

TEST_F(UiScreenCache, NoReuseDuringAStrokeAReplayOrAPopup) {
  const std::function<void(bool)> busy[] = {
      [](bool on) { engine.stroke = on; },
      [](bool on) { engine.replay = on; },
      [](bool on) { kit.popup = on ? "paper" : ""; },
  };
  for (auto& b : busy) {
    SetUp();
    engine.lean = false;  // the stroke case: a whole recomposition each frame
    b(true);
    renderUI();
    EXPECT_FALSE(screen.cacheValid);
    EXPECT_EQ(screen.cacheRev, engine.revision - 1);
    engine.doc.Paper = kRed;
    renderUI();
    EXPECT_EQ(screen.composite.get(10, 10), kRed);
    b(false);
    renderUI();
    EXPECT_TRUE(screen.cacheValid);
    EXPECT_EQ(screen.cacheRev, engine.revision);
  }
}

TEST_F(UiScreenCache, CacheCoversOnlyTheViewOnScreen) {
  screen.zoom = 4;  // 800 x 640: larger than the window's middle, clipped at the edges
  screen.panX = -500;
  renderUI();
  EXPECT_EQ(screen.cacheRect.x0, 0);
  EXPECT_EQ(screen.cacheImg.w, screen.cacheRect.dx());
  EXPECT_EQ(screen.cacheImg.h, screen.cacheRect.dy());
  const IRect r = screen.lastRect;
  EXPECT_LT(r.x0, 0);
  EXPECT_EQ(r.dx(), 800);
}

TEST_F(UiScreenCache, PartialRecompositionEqualsAFullRender) {
  engine.lean = true;
  line(10, 10, 190, 150);
  engine.layer = 1;
  line(20, 150, 180, 20);
  engine.layer = 2;
  renderUI();
  beginStroke(30, 80, 0.8);
  composeView();  // the first frame of a stroke is a full render
  for (int i = 1; i <= 30; i++) {
    addSample(30 + 5 * i, 80 + 40 * std::sin(i * 0.4), 0.5 + 0.01 * i);
    composeView();
    EXPECT_TRUE(screen.partial);
  }
  Image full;
  render(full, engine.frame);
  EXPECT_TRUE(screen.composite == full);
  endStroke();
}

TEST_F(UiScreenCache, PartialPathTouchesOnlyThePatch) {
  engine.lean = true;
  renderUI();
  // Marks outside any patch survive only when the recomposition is partial.
  auto mark = [] { screen.composite.set(199, 0, kRed); };
  mark();
  beginStroke(40, 100, 0.8);
  composeView();
  EXPECT_NE(screen.composite.get(199, 0), kRed) << "the press frame renders everything";
  mark();
  addSample(60, 110, 0.8);
  composeView();
  EXPECT_EQ(screen.composite.get(199, 0), kRed) << "a pen move recomposites its patch only";
  EXPECT_NE(screen.composite.get(60, 110), engine.doc.Paper);
  // Changing the animation frame renders everything again.
  engine.frame = 2;
  addSample(70, 112, 0.8);
  composeView();
  EXPECT_NE(screen.composite.get(199, 0), kRed);
  endStroke();
}

TEST_F(UiScreenCache, EveryReasonAgainstThePartialPathRendersAll) {
  const std::function<void()> against[] = {
      [] { engine.lean = false; },
      [] { engine.doc.Opacity[1] = 60; },
      [] { engine.doc.Fx = 2; },
      [] { engine.axis = true; },
  };
  for (auto& a : against) {
    SetUp();
    engine.lean = true;
    a();
    renderUI();
    beginStroke(40, 100, 0.8);
    composeView();
    screen.composite.set(199, 0, kRed);
    addSample(60, 110, 0.8);
    composeView();
    EXPECT_FALSE(screen.partial);
    EXPECT_NE(screen.composite.get(199, 0), kRed);
    endStroke();
  }
}

TEST_F(UiScreenCache, ThePatchIsEmptiedAfterEachRecomposition) {
  engine.lean = true;
  renderUI();
  beginStroke(40, 100, 0.8);
  composeView();
  addSample(60, 110, 0.8);
  EXPECT_TRUE(engine.patchValid);
  composeView();
  EXPECT_FALSE(engine.patchValid);
  EXPECT_TRUE(engine.patch.emptyRect());
  // The next pen move's patch holds its own segment only, not the page origin.
  addSample(150, 120, 0.8);
  const int grow = engine.size + 44;
  EXPECT_EQ(engine.patch, (IRect{60 - grow, 110 - grow, 150 + grow, 120 + grow}));
  endStroke();
}
