// Dabs and full replay against libmypaint on its fixed tiled surface.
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

std::vector<std::pair<float, float>> dabPositions(int n, int side) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> d(12, float(side) - 12);
  std::vector<std::pair<float, float>> out(static_cast<size_t>(n));
  for (auto& p : out) p = {d(rng), d(rng)};
  return out;
}

const bench::Register dabs("dabs", [] {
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
    mypaint_surface_begin_atomic(ms);
    for (auto& p : pos) mypaint_surface_draw_dab(ms, p.first, p.second, 10, 0.1f, 0.1f, 0.8f, 1, 0.8f, 1, 1, 0, 0, 0);
    MyPaintRectangle roi;
    mypaint_surface_end_atomic(ms, &roi);
  }, 3);
  mypaint_surface_unref(ms);
  bench::reportRate("dabs: brush 0 size 20 vs libmypaint draw_dab", "dabs/s", n / ours, n / ref, 1.0);
});

// A page of 5000 strokes of about 100 points each: mixed tools, some wiggling.
void makeDrawing() {
  resetEngine();
  start(1080, 1350);
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> u(0, 1);
  std::vector<Stroke> strokes;
  const int drawing[] = {0, 1, 2, 3, 4, 5, 6, 10, 11, 12, 13, 14, 15, 16, 17, 18};
  for (int i = 0; i < 5000; i++) {
    Stroke s;
    s.Brush = drawing[i % 16];
    s.Erase = s.Brush == 6 || s.Brush == 16;
    s.Size = 2 + i % 17;
    s.Layer = i % 3;
    s.Seed = i + 1;
    s.Ink = {uint8_t(i * 7), uint8_t(i * 13), uint8_t(i * 29), 255};
    s.Wiggle = i % 7 == 0 ? 3 : 0;
    s.Mode = i % 11 == 0 ? 1 : 0;
    double x = 40 + u(rng) * 1000, y = 40 + u(rng) * 1270, a = u(rng) * 6.28;
    std::vector<P> pts;
    for (int k = 0; k < 100; k++) {
      a += (u(rng) - 0.5) * 0.6;
      x += 2.2 * std::cos(a);
      y += 2.2 * std::sin(a);
      pts.push_back({x, y, 0.3 + 0.7 * u(rng)});
    }
    s.Points = Slice<P>(std::move(pts));
    strokes.push_back(std::move(s));
  }
  engine.doc.Strokes = Slice<Stroke>(std::move(strokes));
}

const bench::Register replay("replay", [] {
  setenv("OMP_NUM_THREADS", "1", 0);
  makeDrawing();
  size_t points = 0;
  for (auto& s : engine.doc.Strokes) points += s.Points.size();
  double ours = bench::seconds([] { replayAll(); }, 2);
  MyPaintBrush* brush = mypaint_brush_new();
  mypaint_brush_from_defaults(brush);
  double ref = bench::seconds([&] {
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
  bench::reportRate("replay: 5000 strokes vs libmypaint default brush", "points/s", points / ours, points / ref, 0);
});

}  // namespace
