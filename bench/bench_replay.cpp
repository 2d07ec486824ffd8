// Replay, undo and the straight-line preview on a page drawn through the
// program's own stroke capture: 3000 strokes, 1080 x 1350, six tools, each a
// 30-move drag at pen pressure 0.7. Every row is measured against its
// reference in the same run.
#include <algorithm>
#include <cmath>
#include <random>

extern "C" {
#include <libmypaint/mypaint-brush.h>
#include <libmypaint/mypaint-fixed-tiled-surface.h>
}

#include "bench.h"
#include "captured_page.h"
#include "cold_replay.h"
#include "engine/engine_state.h"
#include "engine/layer_cache.h"
#include "engine/replay.h"
#include "engine/workers.h"
#include "project/capture.h"
#include "project/history.h"
#include "project/pages.h"
#include "tools/layers.h"

using namespace tarn;

namespace {

// All 3000 strokes go to the ink layer, so the preview row has its layer of
// 3000 strokes and the merge row a layer worth merging.
void drawPage() { bench::drawCapturedPage(3000, {2}); }

double timeOneThread() {
  setWorkerCount(1);
  double t = bench::seconds(bench::coldReplay, 1);
  setWorkerCount(0);
  return t;
}

// Best time of n runs of measured(), each after an untimed setup().
double timed(int n, const std::function<void()>& setup, const std::function<void()>& measured) {
  double best = 1e300;
  for (int i = 0; i < n; i++) {
    setup();
    auto t0 = std::chrono::steady_clock::now();
    measured();
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  return best;
}

double mypaintReplay() {
  MyPaintBrush* brush = mypaint_brush_new();
  mypaint_brush_from_defaults(brush);
  double t = bench::seconds([&] {
    MyPaintFixedTiledSurface* surf = mypaint_fixed_tiled_surface_new(1080, 1350);
    MyPaintSurface* ms = (MyPaintSurface*)surf;
    for (auto& s : engine.doc.Strokes) {
      mypaint_brush_reset(brush);
      mypaint_brush_new_stroke(brush);
      mypaint_surface_begin_atomic(ms);
      for (auto& p : s.Points) mypaint_brush_stroke_to(brush, ms, float(p.X), float(p.Y), float(p.V), 0, 0, 0.01);
      MyPaintRectangle roi;
      mypaint_surface_end_atomic(ms, &roi);
    }
    mypaint_surface_unref(ms);
  }, 1);
  mypaint_brush_unref(brush);
  return t;
}

const bench::Register replayBench("replay", [] {
  drawPage();
  size_t points = 0;
  for (auto& s : engine.doc.Strokes) points += s.Points.size();
  const int cores = workerCount();  // the processors the process may run on
  const double one = timeOneThread();
  const double all = bench::seconds(bench::coldReplay, 2);
  bench::reportTime("replay: 3000 strokes on all cores (" + std::to_string(cores) + " cores) vs one thread", "s", all,
                    one, 1.3 / std::min(cores, 8));
  bench::reportRate("replay: one thread vs libmypaint default brush on the same paths", "points/s", double(points) / one,
                    double(points) / mypaintReplay(), 2.5);

  // Undo right after redo finds the state it leaves in the layer cache.
  double undoLast = timed(5, [] { redo(); }, [] { undo(); });
  bench::reportTime("replay: undo of the last stroke right after its redo (cache toggle) vs one-thread full replay", "s",
                    undoLast, one, 0.02);

  while (!hist.future.empty()) redo();
  engine.layer = 2;
  alphaMerge();
  double undoMerge = timed(5, [] { redo(); }, [] { undo(); });
  bench::reportTime("replay: undo of a merge-down right after its redo (cache toggle) vs one-thread full replay", "s",
                    undoMerge, one, 0.3);

  engine.layer = 2;
  engine.tool = 9;
  engine.size = engine.widths[9];
  beginStroke(100, 100, 0.7);
  int step = 0;
  double move = timed(20, [] {}, [&] {
    step++;
    addSample(100 + 40 * (step % 20), 100 + 31 * (step % 17), 0.7);
  });
  endStroke();
  bench::reportTime("replay: straight-line preview move on a layer of 3000 strokes vs full replay", "s", move, all, 0.02);
});

}  // namespace
