// Undo and redo at any depth on pages opened from their files, and the first
// undo after turning to a page, each step against one cold open (or turn) of
// the same page in the same run; the memory the keyframes and an undo walk
// take; and opening the worst case of a long stroke. Pages are drawn through
// the program's stroke capture: 1080 x 1350, six tools, 30-move drags at pen
// pressure 0.7.
#include <unistd.h>
#include <sys/wait.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>

#include "bench.h"
#include "book/page_turn.h"
#include "engine/engine_state.h"
#include "engine/history_state.h"
#include "engine/layer_cache.h"
#include "long_stroke_page.h"
#include "project/capture.h"
#include "project/history.h"
#include "project/pages.h"
#include "project/project_file.h"

namespace fs = std::filesystem;
using namespace tarn;

namespace {

void drawPage(int strokes, int layers) {
  resetEngine();
  resetBook();
  resetHistory();
  start(1080, 1350);
  setCacheBudget(0);  // the drawing itself keeps nothing: setup only
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> u(0, 1);
  for (int i = 0; i < strokes; i++) {
    engine.layer = engine.doc.Order[size_t(i % layers)];
    engine.tool = i % 6;
    engine.size = engine.widths[size_t(engine.tool)];
    engine.erase = false;
    engine.ink = i % 20;
    double x0 = 40 + u(rng) * 1000, y0 = 40 + u(rng) * 1270;
    double a = u(rng) * 6.283, len = 60 + u(rng) * 240;
    double x1 = x0 + len * std::cos(a), y1 = y0 + len * std::sin(a);
    beginStroke(x0, y0, 0.7);
    for (int k = 1; k <= 30; k++) addSample(x0 + (x1 - x0) * k / 30, y0 + (y1 - y0) * k / 30, 0.7);
    endStroke();
  }
  resetLayerCache();
}

double elapsed(const std::function<void()>& fn) {
  auto t0 = std::chrono::steady_clock::now();
  fn();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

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
  for (int i = 0; i < 2; i++) best = std::min(best, elapsed([&] { openCold(path); }));
  return best;
}

// The slowest of n steps.
double slowest(int n, const std::function<void()>& step) {
  double worst = 0;
  for (int i = 0; i < n; i++) worst = std::max(worst, elapsed(step));
  return worst;
}

int64_t statusKiB(const char* key) {
  std::ifstream f("/proc/self/status");
  std::string k;
  int64_t kb = -1;
  while (f >> k) {
    if (k == key) {
      f >> kb;
      return kb;
    }
    f.ignore(1 << 12, '\n');
  }
  return -1;
}

void undoRows(int strokes, int layers, const fs::path& dir) {
  drawPage(strokes, layers);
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
  const double after = double(statusKiB("VmRSS:")) / 1024;
  std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts again from here
  for (int i = 0; i < 40; i++) undo();
  const double peak = double(statusKiB("VmHWM:")) / 1024;
  bench::reportTime("undo: peak memory over 40 undos after opening " + page + " vs memory after opening (+256 MiB)",
                    "MiB", peak, after, (after + 256) / after);
}

// A book of two pages: the drawing and a blank page to turn from.
void turnRow() {
  drawPage(3000, 3);
  syncPage();
  turn(1);
  double cold = 1e300, first = 1e300;
  for (int i = 0; i < 3; i++) {
    turn(1);
    resetLayerCache();
    cold = std::min(cold, elapsed([] { turn(0); }));
    first = std::min(first, elapsed(undo));
    redo();
  }
  bench::reportTime("undo: the first undo after turning to a page of 3000 strokes vs one cold turn to it", "s", first,
                    cold, 0.05);
}

// Opened in a child, whose peak resident set is its own.
void longStrokeRow(const fs::path& dir) {
  const std::string path = (dir / "long.tarn").string();
  const size_t samples = longstroke::writeLongestStroke(path);
  int fds[2];
  if (samples == 0 || pipe(fds) != 0) return;
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    resetEngine();
    resetBook();
    resetHistory();
    resetLayerCache();
    const int64_t before = statusKiB("VmHWM:");
    double result[2] = {elapsed([&] { openCold(path); }), double(statusKiB("VmHWM:") - before) / 1024};
    _exit(write(fds[1], result, sizeof result) == sizeof result ? 0 : 3);
  }
  close(fds[1]);
  double result[2] = {0, 0};
  const bool got = read(fds[0], result, sizeof result) == sizeof result;
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!got) return;
  bench::reportTime("open: one stroke of " + std::to_string(samples) +
                        " samples in 96 MiB, peak memory vs the 1536 MiB opening budget",
                    "MiB", result[1], 1536, 1);
  bench::reportFigure("open: that file, time to open", "s", result[0]);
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
