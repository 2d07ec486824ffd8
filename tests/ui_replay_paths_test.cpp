// The process replay driven as a person does: started from the panel,
// ended by itself, by Esc, by "Detener", by "Retomar desde aquí", by saving,
// opening, a new page and closing; no way through loses a stroke.
#include "ui_app_fixture.h"

#include "engine/process_replay.h"
#include "project/history.h"
#include "project/pages.h"
#include "project/project_file.h"
#include "ui/keys.h"
#include "ui/new_project.h"
#include "export/save_kinds.h"
#include "ui/screen_state.h"
#include "ui/studio.h"

using namespace tarn;

namespace {

struct ReplayPathsTest : UiAppTest {
  std::filesystem::path dir = testFolder("tarn-replay");
  Doc drawn;
  std::vector<Image> frames;

  void SetUp() override {
    UiAppTest::SetUp();
    std::filesystem::create_directories(dir);
    screen.intro = false;
    form.open = false;
    appPaint();
    for (int k = 0; k < 4; k++) drag(500 + 20 * k, 200, 560 + 15 * k, 450, 25);
    drawn = engine.doc;
    frames = layerImages();
  }
  void TearDown() override {
    std::filesystem::remove_all(dir);
    UiAppTest::TearDown();
  }
  void drag(int x0, int y0, int x1, int y1, int n) {
    mouseDown(x0, y0);
    for (int i = 1; i <= n; i++) mouseMove(x0 + (x1 - x0) * i / n, y0 + (y1 - y0) * i / n);
    mouseUp(x1, y1);
    appTick();
    appPaint();
  }
  void press(int x, int y) {
    appPaint();
    mouseDown(x, y);
    mouseUp(x, y);
    appPaint();
  }
  static std::vector<Image> layerImages() {
    std::vector<Image> out;
    for (auto& fs : engine.layers)
      for (auto& f : fs) out.push_back(f ? *f : Image());
    return out;
  }
  static int64_t unitsDone() {
    int64_t done = replayState.sub;
    for (int64_t i = 0; i < replayState.pos; i++) done += std::max<int64_t>(1, replaySamples(engine.doc.Strokes[size_t(i)]));
    return done;
  }
  void play() {
    action("play");
    appPaint();
    ASSERT_TRUE(engine.replay);
  }
  // The page as it was drawn, strokes and pixels.
  void whole() {
    EXPECT_FALSE(engine.replay);
    EXPECT_EQ(engine.doc.Strokes.size(), drawn.Strokes.size());
    EXPECT_TRUE(engine.doc.Strokes == drawn.Strokes);
    EXPECT_TRUE(layerImages() == frames);
  }
};

TEST_F(ReplayPathsTest, EscAndStopEndTheReplayWithThePageAsItWas) {
  play();
  advance(500);
  EXPECT_GT(replayState.pos + replayState.sub, 0);
  appKeyDown(vk::escape);
  whole();
  EXPECT_EQ(engine.message, "Listo");
  play();
  advance(300);
  press(50, 30);  // "Detener    Esc"
  whole();
}

TEST_F(ReplayPathsTest, TheReplayEndsByItselfAtItsPace) {
  play();
  const int64_t units = replayUnits(engine.doc);
  ASSERT_GT(units, 0);
  // At speed 1 one unit a step below 130 units: one step once more than 50 ms passed (every 64 ms).
  advance(640);
  EXPECT_EQ(unitsDone(), std::min<int64_t>(units, 10));
  advance(64 * (units + 2));
  whole();
  EXPECT_EQ(engine.message, "Listo");
}

TEST_F(ReplayPathsTest, WhileReplayingCommandsKeysAndCanvasPressesAreIgnored) {
  play();
  advance(200);
  action("undo");
  action("new");
  appKeyDown('Z');
  drag(300, 300, 700, 600, 10);
  EXPECT_TRUE(engine.replay);
  EXPECT_EQ(engine.doc.Strokes.size(), drawn.Strokes.size());
  appKeyDown(vk::escape);
  whole();
}

TEST_F(ReplayPathsTest, ResumeBeforeTheFirstStepCutsNothing) {
  play();
  press(200, 30);  // "Retomar desde aquí" at once
  whole();
  EXPECT_TRUE(boxes.empty());
}

TEST_F(ReplayPathsTest, ResumeCutsAtTheShownPointAndOneUndoBringsEverythingBack) {
  play();
  advance(64 * 30);
  const int64_t pos = replayState.pos, sub = replayState.sub;
  ASSERT_GT(pos, 0);
  press(200, 30);
  EXPECT_FALSE(engine.replay);
  EXPECT_EQ(engine.doc.Strokes.size(), size_t(pos + (sub > 0)));
  if (sub > 0) EXPECT_EQ(engine.doc.Strokes[size_t(pos)].Points.size(), size_t(sub));
  EXPECT_EQ(engine.message, "Retomado / Ctrl+Z para volver");
  // Saved and reopened, the cut page is what the file holds; undo is still there.
  const std::string file = (dir / "cut.tarn").string();
  ASSERT_FALSE(save(file, "tarn", 0));
  appKeyDown(vk::control);
  appKeyDown('Z');
  appKeyUp('Z');
  appKeyUp(vk::control);
  whole();
  ASSERT_FALSE(save(file, "tarn", 0));
  ASSERT_FALSE(load(file, false));
  EXPECT_TRUE(engine.doc.Strokes == drawn.Strokes);
}

TEST_F(ReplayPathsTest, SavingOpeningANewPageEndTheReplayFirstAndARefusedCloseLeavesIt) {
  const std::string file = (dir / "a.tarn").string();
  play();
  advance(300);
  ASSERT_FALSE(save(file, "tarn", 0));  // as a scripted save does
  whole();
  play();
  advance(300);
  ASSERT_FALSE(save((dir / "p.gif").string(), "process", 0));
  whole();
  play();
  advance(300);
  answers.push_back(kAnswerNo);
  EXPECT_FALSE(appClose());  // a drawing unsaved: the question, answered No
  EXPECT_TRUE(engine.replay) << "a refused close changes nothing";
  finishReplay();
  whole();
  play();
  advance(300);
  ASSERT_FALSE(load(file, false));
  EXPECT_FALSE(engine.replay);
  EXPECT_TRUE(engine.doc.Strokes == drawn.Strokes);
  play();
  start(200, 200);
  EXPECT_FALSE(engine.replay);
  EXPECT_TRUE(engine.doc.Strokes.empty());
}

TEST_F(ReplayPathsTest, PlayOnAnEmptyPageAsksToDrawFirst) {
  start(300, 300);
  action("play");
  EXPECT_FALSE(engine.replay);
  EXPECT_EQ(engine.message, "Dibuja primero");
}

}  // namespace
