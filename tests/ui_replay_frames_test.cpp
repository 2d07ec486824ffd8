// The live replay as the window runs it, tick by tick with a paint after
// every tick that asks for one: after every step the canvas equals a full
// render of the page replayed from blank up to the same unit, whether the
// step was painted ahead between ticks and whether only the areas it painted
// were recomposited.
#include <cmath>
#include <functional>

#include "engine/compose.h"
#include "engine/process_replay.h"
#include "engine/replay.h"
#include "project/capture.h"
#include "ui/menus.h"
#include "ui/new_project.h"
#include "ui/screen_state.h"
#include "ui/studio.h"
#include "ui_app_fixture.h"

using namespace tarn;

namespace {

struct ReplayFramesTest : UiAppTest {
  void SetUp() override {
    UiAppTest::SetUp();
    menus.process.speed = 1;
    screen.intro = false;
    form.open = false;
    start(240, 180);
    engine.doc.Count = 3;
    // 40 strokes of 12 samples over three layers: 480 units, 3 a step at
    // speed 1, so steps cut strokes; wobbling, rough and mirrored lines too.
    for (int i = 0; i < 40; i++) {
      engine.tool = i % 6;
      engine.layer = engine.doc.Order[size_t(i % 3)];
      engine.ink = i % 20;
      engine.size = 2 + i % 11;
      engine.wig = i % 4 == 0 ? 6 : 0;
      engine.rough = i % 5 == 0 ? 8 : 0;
      engine.axis = i % 7 == 3;
      double x = 20 + (i * 37) % 200, y = 15 + (i * 53) % 150, a = i * 0.7;
      beginStroke(x, y, 0.6);
      for (int k = 0; k < 11; k++) {
        a += 0.3;
        x += 6 * std::cos(a), y += 6 * std::sin(a);
        addSample(x, y, 0.4 + 0.05 * k);
      }
      endStroke();
    }
    engine.axis = false;
  }
  // The page replayed from blank up to the shown unit, rendered in full.
  static Image fromBlank() {
    const ReplayState& r = replayState;
    Doc cut = engine.doc;
    std::vector<Stroke> strokes(engine.doc.Strokes.begin(), engine.doc.Strokes.begin() + r.pos);
    if (r.sub > 0) {
      Stroke part = engine.doc.Strokes[size_t(r.pos)];
      part.Points = Slice<P>(std::vector<P>(part.Points.begin(), part.Points.begin() + r.sub));
      strokes.push_back(part);
    }
    auto layers = engine.layers;
    Doc kept = engine.doc;
    engine.doc.Strokes = Slice<Stroke>(std::move(strokes));
    for (auto& f : engine.layers) f.fill(nullptr);
    for (const Stroke& s : engine.doc.Strokes) paint(s);
    Image out;
    render(out, 0);
    engine.doc = kept;
    engine.layers = layers;
    return out;
  }
  // Runs the replay to its end; returns the steps checked.
  int replayChecked() {
    action("play");
    appPaint();
    EXPECT_TRUE(engine.replay);
    int checked = 0;
    int64_t units = 0;
    while (engine.replay) {
      now += kTickMs;
      if (!appTick()) continue;
      appPaint();
      if (!engine.replay || replayState.shownUnits == units) continue;  // a paint between steps
      units = replayState.shownUnits;
      EXPECT_EQ(replayAhead(), 0);
      const Image expected = fromBlank();
      if (!(screen.composite == expected)) {
        ADD_FAILURE() << "step " << checked << " at stroke " << replayState.pos << " sample " << replayState.sub;
        finishReplay();
        return checked;
      }
      checked++;
    }
    return checked;
  }
};

TEST_F(ReplayFramesTest, EveryStepShowsTheRenderOfItsUnitsFromBlank) {
  const std::function<void()> looks[] = {
      [] {},                                          // recomposited where painted
      [] { menus.process.speed = 3; },                // longer steps
      [] { engine.doc.Skip[engine.doc.Order[1]] = true; },  // a layer left out of the replay
      [] { engine.lean = false; },                    // whole page every step
      [] { engine.doc.Opacity[engine.doc.Order[2]] = 40; },  // a stack the areas cannot serve
  };
  int k = 0;
  for (auto& look : looks) {
    look();
    const int steps = replayChecked();
    EXPECT_GT(steps, 10) << "look " << k;
    k++;
  }
  menus.process.speed = 1;
}

TEST_F(ReplayFramesTest, BetweenStepsTheNextOneIsPaintedAheadAndNotShown) {
  action("play");
  appPaint();
  // Past the first step, the ticks before the next one paint it ahead.
  while (replayState.shownUnits == 0) {
    now += kTickMs;
    if (appTick()) appPaint();
  }
  const Image shown = screen.composite;
  const int64_t units = replayState.shownUnits;
  now += kTickMs;
  appTick();
  EXPECT_GT(replayAhead(), 0);
  appPaint();  // a paint asked for by something else shows the same step
  EXPECT_EQ(screen.composite, shown);
  EXPECT_EQ(replayState.shownUnits, units);
  finishReplay();
}

}  // namespace
