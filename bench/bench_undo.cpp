// Undo and redo at any depth on pages opened from their files, and the first
// undo after turning to a page, each step against one cold open (or turn) of
// the same page in the same run; the memory the keyframes and an undo walk
// take; and opening the worst case of a long stroke. Pages are drawn through
// the program's stroke capture: 1080 x 1350, six tools, 30-move drags at pen
// pressure 0.7.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>

#include "bench.h"
#include "captured_page.h"
#include "book/page_turn.h"
#include "engine/engine_state.h"
#include "engine/history_state.h"
#include "engine/layer_cache.h"
#include "hardening_fixture.h"
#include "long_stroke_page.h"
#include "project/capture.h"
#include "project/history.h"
#include "project/pages.h"
#include "project/project_file.h"

namespace fs = std::filesystem;
using namespace tarn;

namespace {

// As a program just started opens it: a blank page, the layer cache empty.
void openCold(const std::string& path) {
  resetEngine();
  resetBook();
  resetHistory();
  resetLayerCache();
  if (load(path, false)) std::fprintf(stderr, "bench: %s did not open\n", path.c_str());
}

double coldOpenTime(const std::string& path) {
  double best = 1e300;
  for (int i = 0; i < 2; i++) best = std::min(best, bench::elapsed([&] { openCold(path); }));
  return best;
}

// The slowest of n steps.
double slowest(int n, const std::function<void()>& step) {
  double worst = 0;
  for (int i = 0; i < n; i++) worst = std::max(worst, bench::elapsed(step));
  return worst;
}

double statusMiB(const char* key) { return double(hardening::statusBytes(key)) / double(hardening::kMiB); }

void undoRows(int strokes, int layers, const fs::path& dir) {
  bench::drawCapturedPage(strokes, layers == 1 ? std::vector<int64_t>{0} : std::vector<int64_t>{0, 1, 2});
  const std::string path = (dir / ("page" + std::to_string(strokes) + ".tarn")).string();
  ByteVec file = encodeBook();
  atomicWrite(path, file);
  const std::string page = std::to_string(strokes) + " strokes on " + std::to_string(layers) +
                           (layers == 1 ? " layer" : " layers");
  const double cold = coldOpenTime(path);

  openCold(path);
  const double each = slowest(10, undo);
  bench::reportTime("undo: open the saved page of " + page + ", then 10 Ctrl+Z: the slowest vs one cold open", "s",
                    each, cold, 0.05);

  openCold(path);
  double walk = slowest(40, undo);
  walk = std::max(walk, slowest(40, redo));
  bench::reportTime("undo: 40 undos then 40 redos after opening " + page + ": the slowest step vs one cold open", "s",
                    walk, cold, 0.05);

  if (strokes < 12000) return;
  openCold(path);
  const double after = statusMiB("VmRSS:");
  std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts again from here
  for (int i = 0; i < 40; i++) undo();
  const double peak = statusMiB("VmHWM:");
  bench::reportTime("undo: peak memory over 40 undos after opening " + page + " vs memory after opening (+256 MiB)",
                    "MiB", peak, after, (after + 256) / after);
}

// A book of two pages: the drawing and a blank page to turn from.
void turnRow() {
  bench::drawCapturedPage(3000, {0, 1, 2});
  syncPage();
  turn(1);
  double cold = 1e300, first = 1e300;
  for (int i = 0; i < 3; i++) {
    turn(1);
    resetLayerCache();
    cold = std::min(cold, bench::elapsed([] { turn(0); }));
    first = std::min(first, bench::elapsed(undo));
    redo();
  }
  bench::reportTime("undo: the first undo after turning to a page of 3000 strokes vs one cold turn to it", "s", first,
                    cold, 0.05);
}

// Opened in a child, whose peak resident set is its own.
void longStrokeRow(const fs::path& dir) {
  const std::string path = (dir / "long.tarn").string();
  const size_t samples = longstroke::writeLongestStroke(path);
  if (samples == 0) return;
  int64_t growth = -1;
  const double seconds = bench::elapsed([&] {
    growth = hardening::growthInChild("VmHWM:", [&] {
      resetLayerCache();
      openCold(path);
    });
  });
  if (growth < 0) return;
  bench::reportTime("open: one stroke of " + std::to_string(samples) +
                        " samples in 96 MiB, peak memory vs the 1536 MiB opening budget",
                    "MiB", double(growth) / double(hardening::kMiB), 1536, 1);
  bench::reportFigure("open: that file, time to open (in a child process)", "s", seconds);
}

const bench::Register undoBench("undo", [] {
  const fs::path dir = fs::temp_directory_path() / "tarn-bench-undo";
  fs::create_directories(dir);
  undoRows(3000, 3, dir);
  undoRows(12000, 1, dir);
  turnRow();
  longStrokeRow(dir);
  fs::remove_all(dir);
  resetLayerCache();
});

}  // namespace
