// Undo, redo, the straight-line preview and page turns replay only what
// changed, from cached states of the slots; the cache keeps to its budget.
#include <filesystem>
#include <fstream>

#include "engine/layer_cache.h"
#include "engine/replay_jobs.h"
#include "engine_fixture.h"
#include "project/project_file.h"
#include "project/sessions.h"
#include "project/pages.h"
#include "engine/history_state.h"
#include "replay_fixture.h"
#include "tools/layers.h"

using namespace tarn;
using namespace replaytest;

struct ReplayCache : EngineTest {
  void SetUp() override {
    EngineTest::SetUp();
    start(200, 150);
  }
  // Strokes replayed by fn.
  static uint64_t replays(const std::function<void()>& fn) {
    // The counter is never reset. The difference around the call is what fn replayed, so checks
    // that might replay strokes themselves belong outside fn.
    uint64_t before = strokesReplayed();
    fn();
    return strokesReplayed() - before;
  }
  // Compares the layers built from cached states with those from oneByOne(). A mismatch leaves
  // only this helper, so the calling test carries on.
  static void exact(const char* what) { ASSERT_EQ(difference(engine.layers, oneByOne()), "") << what; }
  // n strokes spread over the three layers.
  static void drawMany(int n) {
    for (int i = 0; i < n; i++) {
      // Layers repeat every 3 strokes and tools every 5, so 15 strokes go through every pairing.
      // All end points stay inside the 200 by 150 page.
      engine.layer = i % 3;
      engine.tool = i % 5;
      line(10 + i % 40 * 4, 10 + i % 13 * 10, 150 - i % 30, 140 - i % 11 * 9, 6);
    }
  }
};

TEST_F(ReplayCache, UndoAndRedoOfAStrokeReplayNothing) {
  drawMany(30);
  for (int i = 0; i < 10; i++) {
    EXPECT_EQ(replays(undo), 0u) << "undo " << i;
    exact("undo");
  }
  for (int i = 0; i < 10; i++) {
    EXPECT_EQ(replays(redo), 0u) << "redo " << i;
    exact("redo");
  }
}

TEST_F(ReplayCache, UndoOfLayerEditsReplaysNothing) {
  drawMany(24);
  struct Case {
    const char* name;
    std::function<void()> edit;
  } cases[] = {
      {"merge down", [] { engine.layer = 1; alphaMerge(); }},
      {"delete", [] { engine.layer = 0; manage("del"); }},
      {"empty", [] { engine.layer = 2; emptyLayer(); }},
      {"tint", [] { engine.layer = 1; engine.ink = 7; tintLayer(); }},
  };
  for (const Case& c : cases) {
    c.edit();
    exact(c.name);
    EXPECT_EQ(replays(undo), 0u) << c.name;
    exact(c.name);
    EXPECT_EQ(replays(redo), 0u) << c.name;
    exact(c.name);
    // The redo left the edit in place. Undoing it gives the next case the same 24 strokes to start
    // from.
    undo();
  }
}

TEST_F(ReplayCache, StraightLineMovesReplayTheLineAlone) {
  drawMany(40);
  engine.layer = 1;
  engine.tool = 9;
  beginStroke(20, 20, 1);
  for (int i = 1; i <= 12; i++) {
    // Each move must replay exactly one stroke, the line being drawn, however many of the 40
    // strokes lie beneath it and however many moves came before.
    EXPECT_EQ(replays([&] { addSample(20 + 10 * i, 20 + 7 * i, 1); }), 1u) << "move " << i;
    exact("line move");
  }
  endStroke();
  EXPECT_EQ(replays(undo), 0u);
  exact("line undone");
}

TEST_F(ReplayCache, TurningBackToAPageReplaysNothing) {
  drawMany(12);
  // The pages below are copied from the book, so the strokes just drawn must be in it first.
  syncPage();
  std::vector<Doc> pages{book.pages[0], book.pages[0]};
  pages[1].Strokes = Slice<Stroke>::emptyList();
  book.pages = Slice<Doc>(std::move(pages));
  activate(1);
  exact("second page");
  line(5, 5, 100, 100);
  // The new line has to reach the book before the turn, or page 1 would come back without it.
  syncPage();
  EXPECT_EQ(replays([] { activate(0); }), 0u);
  exact("first page again");
  EXPECT_EQ(replays([] { activate(1); }), 0u);
  exact("second page again");
}

TEST_F(ReplayCache, ResumingFromAReplayPositionStartsFromAKeyframe) {
  // A page opened cold leaves keyframes along its slots; "Retomar desde
  // aquí" deep inside it replays only the strokes above the nearest one.
  drawMany(300);
  const std::string file =
      (std::filesystem::temp_directory_path() / ("tarn-resume-" + std::to_string(getpid()) + ".tarn")).string();
  ASSERT_FALSE(atomicWrite(file, encodeBook()));
  resetEngine();
  resetLayerCache();
  ASSERT_FALSE(load(file, false));
  std::filesystem::remove(file);
  ASSERT_GT(liveTileBytes(), 0u);
  for (size_t pos : {size_t(131), size_t(250), size_t(77)}) {
    const uint64_t n = replays([&] { resume(pos, 3); });
    EXPECT_LT(n, 3 * keyframeSpacing(100) + 1) << pos;  // at most a spacing on each of the three slots
    exact("resumed");
    undo();
    exact("resume undone");
  }
}

TEST_F(ReplayCache, AFailedOpenLeavesPageCacheAndHistory) {
  drawMany(10);
  // This leaves one step to redo, so the test can see whether a failed open loses it.
  undo();
  auto dir = std::filesystem::temp_directory_path() / ("tarn-cache-open-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  // The stream is a temporary that closes at the end of the statement, so the text is on disk
  // before load() reads it.
  std::ofstream(dir / "bad.tarn") << "{\"W\": 10, \"H\": oops";
  size_t entries = layerCache.entries.size(), history = hist.history.size(), future = hist.future.size();
  auto frames = snapshotFrames();
  EXPECT_NE(load((dir / "bad.tarn").string(), false).msg, "");
  std::filesystem::remove_all(dir);
  EXPECT_EQ(layerCache.entries.size(), entries);
  EXPECT_EQ(hist.history.size(), history);
  EXPECT_EQ(hist.future.size(), future);
  EXPECT_TRUE(snapshotFrames() == frames);
  // Matching counts alone could hide stale entries. A redo without replay shows that the cached
  // states are still usable.
  EXPECT_EQ(replays(redo), 0u);
  exact("redo after the failed open");
}

TEST_F(ReplayCache, StaysWithinItsBudgetOnAFullStackWithAFullHistory) {
  // 256 layers, wobbling strokes (four frame images each) on all of them,
  // then a 40-step history walked back and forth: the kept pixels never
  // exceed the budget, and every state is still exact.
  start(128, 128);
  ASSERT_EQ(maxLayers(), kSlots);
  while (engine.doc.Count < kSlots) manage("add");
  const size_t budget = size_t(3) << 20;
  setCacheBudget(budget);
  engine.wig = 2;
  std::mt19937 rng(5);
  auto within = [&](const char* what) {
    size_t sum = 0;
    for (const CacheEntry& e : layerCache.entries) sum += e.bytes;
    ASSERT_EQ(sum, layerCache.bytes) << what;
    ASSERT_LE(cacheBytes(), budget) << what;
  };
  for (int i = 0; i < 300; i++) {
    engine.layer = engine.doc.Order[rng() % kSlots];
    line(rng() % 128, rng() % 128, rng() % 128, rng() % 128, 3);
    within("drawing");
  }
  ASSERT_EQ(hist.history.size(), 40u);
  for (int i = 0; i < 40; i++) {
    undo();
    within("undo");
  }
  exact("40 undone");
  for (int i = 0; i < 25; i++) {
    redo();
    within("redo");
  }
  exact("25 redone");
  manage("del");
  undo();
  within("layer deleted and back");
  exact("layer deleted and back");
  EXPECT_GT(layerCache.entries.size(), 0u);
}

TEST_F(ReplayCache, EightTabsOfFullStacksKeepTheBudget) {
  // Nine projects of 256 layers, 32 of them drawn on and a dozen with
  // enough strokes for keyframes, parked as tabs and swapped in turn: the cache, keyframes
  // included, stays within its budget and every page comes back exact.
  const size_t budget = size_t(6) << 20;
  setCacheBudget(budget);
  std::mt19937 rng(11);
  for (size_t t = 0; t <= kMaxTabs; t++) {
    if (t > 0) sessions.tabs.push_back(park());
    resetBook();
    resetHistory();
    start(96, 96);
    while (engine.doc.Count < kSlots) manage("add");
    for (int i = 0; i < kSlots / 8 + 300; i++) {
      engine.layer = engine.doc.Order[size_t(i < kSlots / 8 ? i * 8 : rng() % 12)];
      engine.wig = i % 7 == 0 ? 2 : 0;
      line(rng() % 96, rng() % 96, rng() % 96, rng() % 96, 3);
    }
    ASSERT_LE(cacheBytes(), budget) << "drawing project " << t;
  }
  for (int k = 0; k < 12; k++) {
    const size_t tab = rng() % kMaxTabs;
    swapTab(tab);
    ASSERT_LE(cacheBytes(), budget) << "swap " << k;
    if (k % 4 == 0) exact("swapped in");
    undo();
    ASSERT_LE(cacheBytes(), budget) << "undo after swap " << k;
  }
  EXPECT_GT(liveTileBytes(), 0u);  // keyframes were kept
}
