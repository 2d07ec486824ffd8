// The command chain: which handler takes an id, the ids dropped during a
// stroke or a replay, the zoom steps, history and the replay's start and end.
#include "ui/commands.h"
#include "ui/keys.h"
#include "ui_input_fixture.h"

using namespace tarn;

namespace {

using UiCommandsChain = tarn::testing::InputTest;

void drawStroke(int x, int y) {
  // The cursor is set before each mouse call because the handlers take only the button, not a
  // position.
  kit.cursor = {x, y};
  down(1);
  kit.cursor = {x + 20, y + 5};
  move(1);
  up();
}

}  // namespace

TEST_F(UiCommandsChain, OnlyIdsNoModuleTakesReachThePlatformHook) {
  const char* taken[] = {"pause", "axis", "fit", "straight", "hide", "reset", "undo", "redo", "plus", "minus",
                         "solid", "manual", "hotkeys", "fx2nd", "cut", "type", "station"};
  for (const char* id : taken) {
    action(id);
    EXPECT_FALSE(reached(id)) << id;
  }
  const char* platformIds[] = {"tarn", "png", "open", "help", "rgb", "gif", "photo"};
  for (const char* id : platformIds) action(id);
  // Comparing the whole list checks the order too, and that each id arrived exactly once.
  EXPECT_EQ(platform, (std::vector<std::string>(std::begin(platformIds), std::end(platformIds))));
}

TEST_F(UiCommandsChain, TheStudioDispatcherComesBeforeEveryOtherHandler) {
  // "paste" belongs to the studio dispatcher, which hands it on to the
  // platform itself: it arrives there exactly once.
  kit.popup = "select";
  // A popup is left open on purpose, so that the test can see the command close it on the way to
  // the platform.
  action("paste");
  EXPECT_EQ(platform, std::vector<std::string>{"paste"});
  EXPECT_TRUE(kit.popup.empty());
  // run6 answers true for an id it takes. The two ids it declines are left to the handlers after
  // it.
  EXPECT_TRUE(run6("pause"));
  EXPECT_FALSE(run6("fit"));
  EXPECT_FALSE(run6("undo"));
}

TEST_F(UiCommandsChain, CommandsAreDroppedDuringAStrokeOrAReplay) {
  kit.cursor = {300, 260};
  // The button stays down through the next two commands, which keeps the stroke unfinished.
  down(1);
  bool playing = screen.playing;
  action("pause");
  action("png");
  EXPECT_EQ(screen.playing, playing);
  up();
  drawStroke(300, 300);
  action("play");
  ASSERT_TRUE(engine.replay);
  action("png");
  action("undo");
  EXPECT_TRUE(platform.empty());
  // The held press counts as the first stroke once it is released, and drawStroke adds the second.
  // Still finding two shows that undo was dropped during the replay.
  EXPECT_EQ(engine.doc.Strokes.size(), 2u);
}

TEST_F(UiCommandsChain, UndoAndRedoStepOneStrokeAtATime) {
  drawStroke(300, 260);
  drawStroke(300, 300);
  ASSERT_EQ(engine.doc.Strokes.size(), 2u);
  action("undo");
  EXPECT_EQ(engine.doc.Strokes.size(), 1u);
  action("undo");
  EXPECT_EQ(engine.doc.Strokes.size(), 0u);
  action("redo");
  EXPECT_EQ(engine.doc.Strokes.size(), 1u);
}

TEST_F(UiCommandsChain, ARehearsalIsThrownAwayAsOneStep) {
  drawStroke(300, 260);
  action("trial");
  drawStroke(300, 300);
  drawStroke(300, 340);
  action("discard");
  // The stroke drawn before the rehearsal stays, while both strokes inside it go at once.
  EXPECT_EQ(engine.doc.Strokes.size(), 1u);
  EXPECT_FALSE(hist.trial);
  // Neither undo nor redo can bring the discarded strokes back afterwards.
  EXPECT_TRUE(hist.history.empty());
  EXPECT_TRUE(hist.future.empty());
}

TEST_F(UiCommandsChain, ZoomStepsKeepTheViewCentreAndTheirLimits) {
  placeView(0.5, {100, 60});
  screen.panX = 100;
  screen.panY = -40;
  // One step is a factor of 1.25: 0.5 becomes 0.625, and the offsets grow with it, from 100 to 125
  // and from -40 to -50, so the same point stays in the centre.
  action("plus");
  EXPECT_DOUBLE_EQ(screen.zoom, 0.625);
  EXPECT_EQ(screen.panX, 125);
  EXPECT_EQ(screen.panY, -50);
  // Only the scale shown is set, and the step starts from it: 5.5 * 1.25 = 6.875 is cut to the
  // limit of 6.
  screen.scale = 5.5;
  action("plus");
  EXPECT_DOUBLE_EQ(screen.zoom, 6);
  screen.scale = 0.11;
  action("minus");
  EXPECT_DOUBLE_EQ(screen.zoom, 0.1);
  action("fit");
  // A zoom of 0 stands for the fitted view, not for a real scale.
  EXPECT_EQ(screen.zoom, 0);
  EXPECT_EQ(screen.panX, 0);
  EXPECT_EQ(screen.panY, 0);
}

TEST_F(UiCommandsChain, StraightResetsTheViewOrientationAndFits) {
  screen.rotation = 3;
  screen.angle = 17;
  screen.mirror = true;
  screen.panX = 9;
  action("straight");
  EXPECT_EQ(screen.rotation, 0);
  EXPECT_EQ(screen.angle, 0);
  EXPECT_FALSE(screen.mirror);
  EXPECT_EQ(screen.zoom, 0);
  EXPECT_EQ(screen.panX, 0);
}

TEST_F(UiCommandsChain, ThePanelCommands) {
  action("hide");
  EXPECT_TRUE(screen.hide);
  screen.panels[0].X = 400;
  action("reset");
  EXPECT_FALSE(screen.hide);
  EXPECT_EQ(screen.panels[0].X, 6);
}

TEST_F(UiCommandsChain, TheReplayPutsTheLiveLayersAsideAndEscBringsThemBack) {
  action("play");
  // Without a stroke there is nothing to play, so the command only leaves a message and the live
  // layers are not touched.
  EXPECT_EQ(engine.message, "Dibuja primero");
  EXPECT_FALSE(engine.replay);
  drawStroke(300, 260);
  // Kept from before the replay, so that the end of the test can compare the layer brought back
  // with the one put aside.
  auto live = engine.layers[2][0];
  ASSERT_TRUE(live);
  action("play");
  ASSERT_TRUE(engine.replay);
  EXPECT_FALSE(engine.layers[2][0]);
  keyDown(vk::escape);
  EXPECT_FALSE(engine.replay);
  EXPECT_EQ(engine.layers[2][0], live);
  EXPECT_EQ(engine.message, "Listo");
}

TEST_F(UiCommandsChain, TheFillPatterns) {
  // Solid comes last, after pattern 2, so that its 0 is a real change and not the value left from
  // the start.
  const struct {
    const char* id;
    int pattern;
    const char* message;
  } cases[] = {{"stripes", 1, "Relleno rayado"}, {"dots", 2, "Relleno de puntos"}, {"solid", 0, "Relleno sólido"}};
  for (auto c : cases) {
    action(c.id);
    EXPECT_EQ(fillSettings.pattern, c.pattern) << c.id;
    EXPECT_EQ(engine.message, c.message) << c.id;
  }
}

TEST_F(UiCommandsChain, TheCurrentPageBecomesTheCover) {
  drawStroke(300, 260);
  action("cover");
  EXPECT_TRUE(book.notebook);
  EXPECT_FALSE(book.jacket.empty());
  // The cover is compared with the page's own thumbnail, so the command has to bring that up to
  // date as well.
  EXPECT_EQ(book.jacket, book.pages[0].Thumb);
  EXPECT_EQ(engine.message, "Portada guardada");
}

TEST_F(UiCommandsChain, StudioPopupsOpenByName) {
  for (const char* id : {"manual", "hotkeys", "fx2nd", "select", "folders"}) {
    // Cleared each time, so that a popup left from the id before cannot stand in for one that
    // failed to open.
    kit.popup.clear();
    action(id);
    EXPECT_EQ(kit.popup, id);
  }
}

TEST_F(UiCommandsChain, TheSecondPrintEffectTakesOneCheckpoint) {
  action("fx2nd");
  // The dialog is laid out by hand instead of through a full rendering; its buttons must be there
  // before pressHit looks for one.
  beginLayout();
  ASSERT_TRUE(studioDialog());
  // Effect 3 sits in the second row, second column of the dialog.
  int x = (kit.sw - 406) / 2 + 12 + 191, y = (kit.sh - 255) / 2 + 32 + 26;
  // In a window of 1180 x 790 the button's corner is x = 387 + 12 + 191 = 590 and y = 267 + 32 +
  // 26 = 325. The five pixels added move the press off the edge.
  kit.cursor = {x + 5, y + 5};
  ASSERT_TRUE(pressHit(kit.cursor));
  EXPECT_EQ(engine.doc.ExtraFx, 3);
  // One checkpoint means that a single undo takes the effect back.
  EXPECT_EQ(hist.history.size(), 1u);
  EXPECT_TRUE(kit.popup.empty());
}
