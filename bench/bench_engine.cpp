// Dabs against libmypaint on its fixed tiled surface.
#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

extern "C" {
#include <libmypaint/mypaint-brush.h>
#include <libmypaint/mypaint-fixed-tiled-surface.h>
}

#include "bench.h"
#include "engine/dab.h"
#include "engine/engine_state.h"
#include "engine/replay.h"

using namespace tarn;

namespace {

// The fixed generator seed gives the same positions on each run. The 12-pixel margin keeps the
// radius-10 reference dabs clear of the border, and side must be at least 24 for the range to be
// valid.
std::vector<std::pair<float, float>> dabPositions(int n, int side) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> d(12, float(side) - 12);
  std::vector<std::pair<float, float>> out(static_cast<size_t>(n));
  for (auto& p : out) p = {d(rng), d(rng)};
  return out;
}

const bench::Register dabs("dabs", [] {
  // The last argument 0 leaves a thread count already set in the environment in force.
  setenv("OMP_NUM_THREADS", "1", 0);
  const int side = 1024, n = 200000;
  auto pos = dabPositions(n, side);
  Image layer(side, side);
  Stroke s;
  s.Size = 20;
  s.Ink = {20, 30, 200, 255};
  s.Seed = 3;
  double ours = bench::seconds([&] {
    for (auto& p : pos) dot(layer, s, p.first, p.second, 1);
  }, 3);
  MyPaintFixedTiledSurface* surf = mypaint_fixed_tiled_surface_new(side, side);
  MyPaintSurface* ms = (MyPaintSurface*)surf;
  double ref = bench::seconds([&] {
    // libmypaint queues the dabs and rasterises them by end_atomic, so both calls belong inside
    // the timed function.
    mypaint_surface_begin_atomic(ms);
    // Radius 10 is the counterpart of Size 20, and 0.1, 0.1, 0.8 approximates ink 20, 30, 200 over
    // 255.
    for (auto& p : pos) mypaint_surface_draw_dab(ms, p.first, p.second, 10, 0.1f, 0.1f, 0.8f, 1, 0.8f, 1, 1, 0, 0, 0);
    MyPaintRectangle roi;
    mypaint_surface_end_atomic(ms, &roi);
  }, 3);
  mypaint_surface_unref(ms);
  bench::reportRate("dabs: brush 0 size 20 vs libmypaint draw_dab", "dabs/s", n / ours, n / ref, 1.0);
});

}  // namespace
