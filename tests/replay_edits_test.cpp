// Random sequences of edits through the program's own operations: after
// every one, the frame images equal a replay of the page one stroke after
// another, and the project saves to a file that opens again. Layer picks
// from stale rows are mixed in. Each sequence runs with one, two and many
// workers.
#include <filesystem>

#include "engine_fixture.h"
#include "export/save_kinds.h"
#include "engine/replay_jobs.h"
#include "project/project_file.h"
#include "replay_fixture.h"
#include "tools/fill.h"
#include "tools/layers.h"
#include "tools/selection.h"
#include "tools/text.h"

using namespace tarn;
using namespace replaytest;

namespace {

struct Editor {
  std::mt19937 rng;
  std::string file;
  explicit Editor(uint32_t seed, std::string path) : rng(seed), file(std::move(path)) {}

  int pick(int n) { return int(rng() % uint32_t(n)); }
  double uni(double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); }

  void stroke() {
    // Seventeen tool numbers, matching pick(17) below; 7 and 8 are left out. The two must change
    // together, or a tool is missed or the array overrun.
    const int drawing[] = {0, 1, 2, 3, 4, 5, 6, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
    engine.tool = drawing[pick(17)];
    engine.erase = engine.tool == 6 || engine.tool == 16;
    engine.size = 1 + pick(24);
    engine.wig = pick(4) == 0 ? 1 + pick(5) : 0;
    engine.rough = pick(3) == 0 ? pick(4) : 0;
    engine.mode = pick(5) == 0 ? 1 : 0;
    engine.lock = pick(8) == 0;
    engine.axis = pick(6) == 0;
    engine.ink = pick(20);
    engine.customPen = pick(5) == 0;
    if (engine.customPen)
      engine.nib = Nib{.Name = "n", .Style = pick(3) == 0 ? 1 : 2, .Width = 8, .Flow = 70, .Grain = 30, .Spacing = 20,
                       .Rotation = 40, .Flat = 50, .Velocity = 20, .Tilt = 10, .PressureWidth = 50,
                       .PressureFlow = 40, .Tooth = 30, .Mid = 45};
    // A stroke may begin up to 10 pixels outside the 120 by 90 page and then moves up to 15 per
    // axis at each sample, so strokes also cross the page edges.
    double x = uni(-10, 130), y = uni(-10, 100);
    beginStroke(x, y, uni(0, 1));
    for (int k = 0, n = 1 + pick(14); k < n; k++) addSample(x += uni(-15, 15), y += uni(-15, 15), uni(0, 1));
    endStroke();
  }

  void select() {
    if (pick(3) == 0) return markSelection(nullptr);
    auto m = std::make_shared<Mask>(int(engine.doc.W), int(engine.doc.H));
    // With x0 at 59 and a width of 69 the rectangle would end at 128, so the loops clip it to the
    // mask. Values from 128 to 255 give uneven coverage inside it.
    int x0 = pick(60), y0 = pick(50), x1 = x0 + 10 + pick(60), y1 = y0 + 10 + pick(40);
    for (int y = y0; y < std::min(y1, m->h); y++)
      for (int x = x0; x < std::min(x1, m->w); x++) m->at(x, y) = uint8_t(128 + pick(128));
    markSelection(m);
  }

  void place() {
    // Taken before the change, so that an undo has the old placement to go back to.
    checkpoint();
    engine.doc.Place[size_t(engine.layer)] = Placement{pick(21) - 10, pick(21) - 10, pick(2) ? 100 : 50 + pick(100)};
  }

  void saveAndReopen() {
    // Both calls return something true on failure. ASSERT leaves just this method, so a failed
    // save skips the load and the sequence still reaches its comparison.
    ASSERT_FALSE(save(file, "tarn", 0)) << "save";
    ASSERT_FALSE(load(file, false)) << "load";
  }

  void otherLayer() {
    const Doc& d = engine.doc;
    // Order yields a slot number, not a position. Count must be at least one, since pick(0) would
    // divide by zero.
    engine.layer = d.Order[size_t(pick(int(d.Count)))];
  }

  // A layer row of an older frame: any slot, one the stack may have lost
  // since. The engine takes only a layer of the stack.
  void staleLayer() {
    const int64_t before = engine.layer, slot = pick(kSlots);
    const bool taken = selectLayer(slot);
    EXPECT_EQ(taken, inStack(engine.doc, slot)) << "slot " << slot;
    EXPECT_EQ(engine.layer, taken ? slot : before);
  }

  // Every step ends saved: the file written must open again.
  void saveAndCheck(const std::string& trail) {
    Err e = save(file, "tarn", 0);
    ASSERT_FALSE(e) << e.msg << " after " << trail;
    auto bytes = readFile(file, kMaxProjectRead);
    ASSERT_TRUE(bytes) << trail;
    EXPECT_FALSE(checkProject(*bytes)) << "does not reopen after " << trail;
  }

  void layerCommand() {
    switch (pick(8)) {
      case 0: return manage("add");
      case 1: return manage("del");
      case 2: return manage(pick(2) ? "up" : "dn");
      case 3: return alphaMerge();
      case 4: return duplicateLayer(pick(2));
      case 5: return pick(2) ? tintLayer() : wiggleLayer();
      case 6: return lastStroke(pick(2));
      default: return emptyLayer();
    }
  }

  // One random edit; its name for the failure message.
  std::string edit() {
    switch (pick(16)) {
      case 0: case 1: case 2: case 3: case 4: stroke(); return "stroke";
      case 5: fill(pick(120), pick(90)); return "fill";
      case 6: layerCommand(); return "layer command";
      case 7:
        if (pick(2)) otherLayer();
        else staleLayer();
        return "other layer";
      case 8: case 9: undo(); return "undo";
      case 10: redo(); return "redo";
      case 11: trial(); return "trial";
      case 12: discard(); return "discard";
      case 13: select(); return "selection";
      case 14: place(); return "placement";
      default: saveAndReopen(); return "save and reopen";
    }
  }
};

}  // namespace

struct ReplayEdits : EngineTest {
  std::filesystem::path dir;
  void SetUp() override {
    EngineTest::SetUp();
    start(120, 90);
    // The process id keeps test processes running side by side from sharing page.tarn.
    dir = std::filesystem::temp_directory_path() / ("tarn-replay-edits-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
};

TEST_F(ReplayEdits, RandomEditsMatchAReplayOneStrokeAfterAnother) {
  for (int workers : kWorkerCounts) {
    WorkersGuard guard(workers);
    for (uint32_t seed = 1; seed <= 4; seed++) {
      resetEngine();
      resetBook();
      resetFill();
      start(120, 90);
      Editor ed(seed * 7919 + uint32_t(workers), (dir / "page.tarn").string());
      std::string trail;
      for (int step = 0; step < 70; step++) {
        trail += ed.edit() + ", ";
        std::string diff = difference(engine.layers, oneByOne());
        ASSERT_EQ(diff, "") << "workers " << workers << " seed " << seed << " after " << trail;
        // The file does not depend on the workers: one pass saves every step.
        if (workers == kWorkerCounts[0]) ed.saveAndCheck(trail);
        if (HasFatalFailure()) return;
      }
    }
  }
}

// A saved page of strokes on three layers, captions and fills among them,
// reopened: undo to the bottom of the history and redo to the top, and then
// undo and redo mixed, match a replay at every depth, with the layer cache
// at its budget and at a budget of a few layers.
TEST_F(ReplayEdits, UndoAndRedoAtEveryDepthAfterReopening) {
  const std::string file = (dir / "deep.tarn").string();
  const size_t full = LayerCacheState{}.budget, few = 120 * 90 * 4 * 6;
  const std::pair<int, size_t> runs[] = {{1, full}, {2, full}, {9, full}, {2, few}};
  for (auto [workers, budget] : runs) {
    WorkersGuard guard(workers);
    resetEngine();
    resetBook();
    resetFill();
    start(120, 90);
    Editor ed(uint32_t(workers) * 31 + uint32_t(budget % 97), file);
    for (int i = 0; i < 110; i++) {
      engine.layer = engine.doc.Order[size_t(i % 3)];
      if (i == 5) placeText("Tinta 墨", 10, 20, "T");
      else if (i == 9) fill(60, 45);
      else ed.stroke();
    }
    ASSERT_FALSE(save(file, "tarn", 0));
    resetEngine();
    resetLayerCache();
    setCacheBudget(budget);
    ASSERT_FALSE(load(file, false));
    ASSERT_EQ(hist.history.size(), kHistoryLimit);
    const std::string at = "workers " + std::to_string(workers) + " budget " + std::to_string(budget);
    for (size_t depth = 1; depth <= kHistoryLimit; depth++) {
      const uint64_t before = strokesReplayed();
      undo();
      // From the nearest keyframe below, while the budget holds them.
      if (budget == full) EXPECT_LT(strokesReplayed() - before, keyframeSpacing(40)) << at;
      ASSERT_EQ(difference(engine.layers, oneByOne()), "") << at << " undo depth " << depth;
    }
    for (size_t depth = 1; depth <= kHistoryLimit; depth++) {
      redo();
      ASSERT_EQ(difference(engine.layers, oneByOne()), "") << at << " redo depth " << depth;
    }
    for (int step = 0; step < 20; step++) {
      ed.pick(3) ? undo() : redo();
      ASSERT_EQ(difference(engine.layers, oneByOne()), "") << at << " mixed step " << step;
    }
    resetLayerCache();
  }
}
