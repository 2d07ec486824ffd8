// The 16 ms tick: the start screen's timeout, the four-frame loop at the
// page's delay, the drawing-time counter, and the pause while a dialog is open.
#include "ui_app_fixture.h"

#include "engine/process_replay.h"
#include "ui/menus.h"
#include "ui/new_project.h"
#include "ui/screen_state.h"
#include "ui/studio.h"

using namespace tarn;

TEST_F(UiAppTest, StartUpShowsTheStartScreenOverTheNewProjectForm) {
  EXPECT_TRUE(screen.intro);
  EXPECT_TRUE(form.open);
  EXPECT_EQ(kit.sw, 1180);
  EXPECT_EQ(kit.sh, 790);
  EXPECT_EQ(engine.doc.W, 1080);
  EXPECT_EQ(engine.doc.H, 1350);
  ASSERT_TRUE(windowsAction);
  EXPECT_TRUE(app.redraw);
}

TEST_F(UiAppTest, StartScreenLeavesAfterMoreThan1600Ms) {
  advance(1600);
  EXPECT_TRUE(screen.intro);
  now += kTickMs;
  EXPECT_TRUE(appTick());  // leaving it asks for a frame
  EXPECT_FALSE(screen.intro);
  EXPECT_TRUE(form.open);  // the form stays until dismissed
}

TEST_F(UiAppTest, RedrawBecomesOnePaintAndHoveringAsksForNone) {
  EXPECT_TRUE(appTick());  // the start-up frame
  EXPECT_FALSE(appTick());
  mouseMove(300, 300);     // nothing held
  EXPECT_FALSE(appTick());
  for (int i = 0; i < 5; i++) appKeyUp(65);
  EXPECT_TRUE(appTick());  // a burst of input costs one frame
  EXPECT_FALSE(appTick());
}

struct UiAppLoopTest : UiAppTest {
  void SetUp() override {
    UiAppTest::SetUp();
    screen.intro = false;
    form.open = false;
    engine.doc.Blink[size_t(engine.doc.Order[0])] = true;
    screen.playing = true;
    appTick();
  }
  // Frame changes seen over ms of ticks.
  int frameSteps(int64_t ms) {
    int steps = 0, f = engine.frame;
    for (int64_t t = 0; t < ms; t += kTickMs) {
      now += kTickMs;
      appTick();
      if (engine.frame != f) steps++, f = engine.frame;
    }
    return steps;
  }
};

TEST_F(UiAppLoopTest, FramesAdvanceOncePerPageDelay) {
  struct Case { int64_t delay; int64_t ms; int steps; };
  // The tick fires every 16 ms; a frame needs at least delay x 10 ms.
  for (Case c : {Case{8, 800, 10}, Case{10, 1120, 10}, Case{40, 4160, 10}}) {
    engine.doc.Delay = c.delay;
    frameSteps(400);  // settle on the new delay
    int f0 = engine.frame, ticks0 = app.ticks;
    EXPECT_EQ(frameSteps(c.ms), c.steps) << c.delay;
    EXPECT_EQ(engine.frame, (f0 + c.steps) % 4) << c.delay;
    EXPECT_EQ(app.ticks - ticks0, c.steps) << c.delay;
  }
}

TEST_F(UiAppLoopTest, OnlyAnAnimatedPagePlays) {
  engine.doc.Delay = 8;
  engine.doc.Blink = {};
  EXPECT_EQ(frameSteps(800), 0);
  // An image of its own for animation frame 1 animates the page too.
  size_t slot = size_t(engine.doc.Order[1]);
  engine.layers[slot][1] = std::make_shared<Image>(4, 4);
  EXPECT_EQ(frameSteps(800), 10);
}

TEST_F(UiAppLoopTest, ModalDialogPopupAndPausePauseTheLoop) {
  engine.doc.Delay = 8;
  app.modal = true;
  app.redraw = true;
  EXPECT_EQ(frameSteps(800), 0);
  EXPECT_TRUE(app.redraw);  // nothing is painted while a dialog is open
  app.modal = false;
  EXPECT_EQ(frameSteps(800), 10);

  kit.popup = "prefs";
  EXPECT_EQ(frameSteps(800), 0);
  kit.popup.clear();
  screen.playing = false;
  EXPECT_EQ(frameSteps(800), 0);
  screen.playing = true;
  form.open = true;
  EXPECT_EQ(frameSteps(800), 0);
}

TEST_F(UiAppLoopTest, DrawingTimeCountsOnlyWhileTheUserIsActive) {
  engine.doc.Seconds = 0;
  appKeyUp(65);
  screen.lastInput = now;
  advance(10000);
  EXPECT_GE(engine.doc.Seconds, 9);
  EXPECT_LE(engine.doc.Seconds, 10);
  advance(20000);  // no input for 30 s: counting stopped at 15 s
  EXPECT_GE(engine.doc.Seconds, 14);
  EXPECT_LE(engine.doc.Seconds, 15);
  int64_t s = engine.doc.Seconds;
  advance(5000);
  EXPECT_EQ(engine.doc.Seconds, s);
}

TEST_F(UiAppTest, SizeResetsThePanels) {
  screen.panels[2].X = 40;
  appSize(1500, 900);
  EXPECT_EQ(kit.sw, 1500);
  EXPECT_EQ(kit.sh, 900);
  EXPECT_EQ(screen.panels[2].X, 1500 - 220);
}

TEST_F(UiAppTest, AClientAreaLargerThanAnyScreenIsCutToOne) {
  // Each side on its own: a 100000-pixel side is 16384, the other kept.
  appSize(100000, 300);
  EXPECT_EQ(kit.sw, kMaxScreenSide);
  EXPECT_EQ(kit.sh, 300);
  appPaint();
  EXPECT_EQ(kit.screen.w, 16384);
  EXPECT_EQ(kit.screen.h, 300);
  appSize(640, 100000);
  appPaint();
  EXPECT_EQ(kit.screen.w, 640);
  EXPECT_EQ(kit.screen.h, 16384);
  appSize(16384, 16384);
  EXPECT_EQ(kit.sw, 16384);
  EXPECT_EQ(kit.sh, 16384);
}

TEST_F(UiAppLoopTest, ReplayStepsAtMostEvery50MsInsteadOfTheLoopAndEndsAtTheLastStroke) {
  engine.doc.Delay = 8;
  // Three strokes of 200 samples: 600 units, 4 a step, far from the end.
  Stroke s;
  s.Size = 4;
  for (int i = 0; i < 200; i++) s.Points.push_back(P{double(i), 10, 1});
  engine.doc.Strokes = Slice<Stroke>(std::vector<Stroke>(3, s));
  beginReplay();
  replayState.last = now;
  int f = engine.frame;
  int paints = advance(1008);
  EXPECT_GE(paints, 15);  // every fourth tick (64 ms) at the 16 ms timer
  EXPECT_LE(paints, 20);
  EXPECT_EQ(engine.frame, f);  // the four-frame loop waits
  EXPECT_TRUE(engine.replay);
  EXPECT_EQ(replayState.pos * 200 + replayState.sub, 4 * paints);
  replayState.pos = 3;
  advance(64);
  EXPECT_FALSE(engine.replay);
  EXPECT_EQ(engine.message, "Listo");
}

TEST_F(UiAppLoopTest, FirstSecondOfDrawingTimeIsAWholeOne) {
  engine.doc.Seconds = 0;
  appKeyUp(65);
  screen.lastInput = now;
  advance(992);
  EXPECT_EQ(engine.doc.Seconds, 0);
  advance(32);
  EXPECT_EQ(engine.doc.Seconds, 1);
}
