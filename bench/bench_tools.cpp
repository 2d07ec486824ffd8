// The editing tools on a full 1080 x 1350 page: the bucket and the magic wand
// against one render of the same page, and merge down against encoding the
// merged layer as a PNG with the interactive setting.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>

#include "bench.h"
#include "codec/codec.h"
#include "engine/compose.h"
#include "engine/engine_state.h"
#include "engine/history_state.h"
#include "engine/replay.h"
#include "tools/fill.h"
#include "tools/layers.h"
#include "tools/selection.h"

namespace {

using namespace tarn;

constexpr int W = 1080, H = 1350;

// A layer of anti-aliased strokes in a few inks on transparency, kept to the
// columns x0..x1.
Image strokes(uint32_t seed, int x0, int x1, int count) {
  Image im(W, H);
  auto rnd = [&] {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) / double(1 << 24);
  };
  const RGBA inks[] = {{30, 30, 36, 255}, {40, 70, 160, 255}, {180, 40, 40, 255}, {60, 140, 60, 255}};
  for (int s = 0; s < count; s++) {
    const RGBA ink = inks[int(rnd() * 4)];
    double r = 1 + rnd() * 6, x = x0 + rnd() * (x1 - x0), y = rnd() * H, dir = rnd() * 6.283;
    for (int seg = 0, n = 4 + int(rnd() * 16); seg < n; seg++) {
      dir += (rnd() - 0.5) * 0.9;
      double len = 8 + rnd() * 30;
      double nx = std::clamp(x + std::cos(dir) * len, double(x0), double(x1 - 1)), ny = std::clamp(y + std::sin(dir) * len, 0.0, H - 1.0);
      int bx0 = std::max(x0, int(std::min(x, nx) - r - 1)), bx1 = std::min(x1 - 1, int(std::max(x, nx) + r + 1));
      int by0 = std::max(0, int(std::min(y, ny) - r - 1)), by1 = std::min(H - 1, int(std::max(y, ny) + r + 1));
      double dx = nx - x, dy = ny - y, dd = std::max(1e-9, dx * dx + dy * dy);
      for (int py = by0; py <= by1; py++)
        for (int px = bx0; px <= bx1; px++) {
          double t = std::clamp(((px + 0.5 - x) * dx + (py + 0.5 - y) * dy) / dd, 0.0, 1.0);
          double ex = px + 0.5 - (x + t * dx), ey = py + 0.5 - (y + t * dy);
          double cover = std::clamp(r + 0.5 - std::sqrt(ex * ex + ey * ey), 0.0, 1.0);
          int a = int(255 * cover);
          if (a <= 0) continue;
          uint8_t* p = im.at(px, py);
          const uint8_t c[4] = {ink.R, ink.G, ink.B, 255};
          for (int k = 0; k < 4; k++) p[k] = uint8_t((c[k] * a + p[k] * (255 - a) + 127) / 255);
        }
      x = nx, y = ny;
    }
  }
  return im;
}

void put(const Image& im, int64_t slot) {
  engine.doc.Strokes.push_back(rasterStroke(im, slot));
  paint(engine.doc.Strokes.back());
}

// The page of the fill and wand benchmarks: a wall down the middle and
// drawing on the right half, so the left half is one region.
void halfPage() {
  resetEngine();
  resetFill();
  Image wall(W, H);
  for (int y = 0; y < H; y++)
    for (int x = W / 2 - 3; x < W / 2 + 3; x++) wall.set(x, y, RGBA{20, 20, 30, 255});
  put(strokes(7, W / 2 + 3, W, 300), 1);
  put(wall, 2);
}

double renderTime() {
  Image out(W, H);
  return bench::seconds([&] { render(out, 0); });
}

bench::Register fillBench("tools fill", [] {
  halfPage();
  engine.layer = 2;
  size_t runs = 0;
  double ours = bench::seconds([&] {
    hist.history.clear();
    fill(100, 100);
    runs = engine.doc.Strokes.back().Runs.size();
  });
  bench::reportTime("tools/bucket fill of half a page vs one render", "s", ours, renderTime(), 3.0);
  bench::reportFigure("tools/bucket fill runs", "runs", double(runs));
});

bench::Register wandBench("tools wand", [] {
  halfPage();
  double ours = bench::seconds([&] { wand(100, 100); });
  bench::reportTime("tools/magic wand of half a page vs one render", "s", ours, renderTime(), 3.0);
});

bench::Register mergeBench("tools merge", [] {
  resetEngine();
  put(strokes(11, 0, W, 900), 1);
  put(strokes(23, 0, W, 900), 2);
  engine.doc.Opacity[1] = 60;
  const Doc doc = engine.doc;
  const auto layers = engine.layers;
  const int64_t layer = 2;
  // Each merge starts from the same two layers; only the merge is timed.
  double ours = 1e30;
  for (int r = 0; r < 6; r++) {
    engine.doc = doc;
    engine.layers = layers;
    engine.layer = layer;
    hist.history.clear();
    auto t0 = std::chrono::steady_clock::now();
    alphaMerge();
    double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (r > 0) ours = std::min(ours, t);
  }
  const Image merged = *engine.layers[1][0];
  double ref = bench::seconds([&] { codec::encodePng(merged, codec::PngLevel::fast); });
  bench::reportTime("tools/merge down of two full-page layers vs fast PNG encode", "s", ours, ref, 2.0);
});

}  // namespace
