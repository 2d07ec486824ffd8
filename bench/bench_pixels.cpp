// The pixel commands at their largest: pasting a 4096 x 4096 bitmap from the
// clipboard onto a page of that size, and changing the canvas of a 1080 x
// 1350 page of 20 layers, each against encoding the layers it makes as PNG
// with the interactive setting; and the transform preview against a render.
#include <algorithm>
#include <chrono>
#include <cstdint>

#include "bench.h"
#include "codec/codec.h"
#include "engine/compose.h"
#include "engine/engine_state.h"
#include "engine/history_state.h"
#include "engine/replay.h"
#include "engine/warp.h"
#include "tools/canvas_size.h"
#include "tools/layers.h"
#include "tools/paste.h"
#include "ui/clipboard.h"
#include "ui/host.h"

namespace {

using namespace tarn;

// A picture with smooth colour areas, edges and a little grain, as a photo
// or a scan pasted from another program has.
Image picture(int w, int h, uint32_t seed) {
  Image im(w, h);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      uint32_t n = (uint32_t(x) * 73856093u) ^ (uint32_t(y) * 19349663u) ^ seed;
      n = (n ^ (n >> 13)) * 1274126177u;
      const int grain = int(n >> 29);
      const bool edge = ((x / 97) + (y / 61)) % 3 == 0;
      im.set(x, y, {uint8_t((x * 255 / w + grain) & 255), uint8_t(edge ? 40 + grain : (y * 255 / h)),
                    uint8_t((x + y) * 127 / (w + h) + grain), 255});
    }
  return im;
}

// Strokes on transparency: a few thick lines, the rest of the layer empty.
Image layerArt(int w, int h, uint32_t seed) {
  Image im(w, h);
  for (int k = 0; k < 12; k++) {
    seed = seed * 1664525u + 1013904223u;
    const int y0 = int(seed % uint32_t(h)), x0 = int((seed >> 8) % uint32_t(w));
    for (int i = 0; i < 600; i++) {
      const int x = std::clamp(x0 + i, 0, w - 1), y = std::clamp(y0 + i / 3, 0, h - 1);
      for (int t = 0; t < 5 && y + t < h; t++) im.set(x, y + t, {uint8_t(20 * k), 40, 90, 255});
    }
  }
  return im;
}

// Best time of f over runs, each from the state that setup makes (untimed).
double timed(const std::function<void()>& setup, const std::function<void()>& f, int runs = 4) {
  double best = 1e30;
  for (int r = 0; r <= runs; r++) {
    setup();
    auto t0 = std::chrono::steady_clock::now();
    f();
    double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (r > 0) best = std::min(best, t);
  }
  return best;
}

bench::Register pasteBench("pixels paste", [] {
  const ByteVec board = buildDibV5(picture(4096, 4096, 5));
  resetEngine();
  start(4096, 4096);
  engine.doc.Count = 2;  // room for the pasted layer under this size's limit of 3
  engine.layer = 1;
  const Doc doc = engine.doc;
  host.readClipboard = [&](int f) -> Result<ByteVec> { return f == kClipDibV5 ? board : ByteVec(); };
  double ours = timed(
      [&] {
        engine.doc = doc;
        engine.layer = 1;
        hist.history.clear();
        replayAll();
      },
      [] {
        auto im = readWin();
        if (im) paste(*im, "Portapapeles");
      });
  resetHost();
  const Image layer = *engine.layers[size_t(engine.layer)][0];
  double ref = bench::seconds([&] { codec::encodePng(layer, codec::PngLevel::fast); }, 3);
  bench::reportTime("pixels/paste of a 4096 x 4096 bitmap vs fast PNG encode of the layer", "s", ours, ref, 3.0);
});

bench::Register canvasBench("pixels canvas", [] {
  resetEngine();
  const int W = 1080, H = 1350;
  for (int l = 3; l < 20; l++) manage("add");
  for (int i = 0; i < 20; i++) {
    const int64_t slot = engine.doc.Order[size_t(i)];
    engine.doc.Strokes.push_back(rasterStroke(layerArt(W, H, uint32_t(i + 1)), slot));
  }
  replayAll();
  const Doc doc = engine.doc;
  const auto layers = engine.layers;
  double ours = timed(
      [&] {
        engine.doc = doc;
        engine.layers = layers;
        hist.history.clear();
      },
      [] { resizeCanvas(1200, 1600, {-60, -125, 1140, 1475}, false); }, 3);
  std::vector<Image> made;
  for (int i = 0; i < 20; i++) made.push_back(*engine.layers[size_t(engine.doc.Order[size_t(i)])][0]);
  double ref = bench::seconds([&] {
    for (const Image& im : made) codec::encodePng(im, codec::PngLevel::fast);
  }, 3);
  bench::reportTime("pixels/canvas 1080x1350 to 1200x1600, 20 layers vs fast PNG encode of them", "s", ours, ref, 3.0);
  double scaled = timed(
      [&] {
        engine.doc = doc;
        engine.layers = layers;
        hist.history.clear();
      },
      [] { resizeCanvas(800, 1000, {}, true); }, 3);
  made.clear();
  for (int i = 0; i < 20; i++) made.push_back(*engine.layers[size_t(engine.doc.Order[size_t(i)])][0]);
  ref = bench::seconds([&] {
    for (const Image& im : made) codec::encodePng(im, codec::PngLevel::fast);
  }, 3);
  bench::reportTime("pixels/image scale 1080x1350 to 800x1000, 20 layers vs fast PNG encode of them", "s", scaled, ref, 3.0);
});

// The transform popup recomposes the page with the current layer warped on
// every frame it is open, the sliders moving: a frame against one render.
bench::Register warpBench("pixels warp", [] {
  resetEngine();
  engine.doc.Strokes.push_back(rasterStroke(layerArt(1080, 1350, 9), 2));
  replayAll();
  engine.layer = 2;
  WarpParams& p = warping.params;
  p.stretchX = 140;
  p.bendY = 40;
  Image page(1080, 1350);
  warping.preview = true;
  double ours = bench::seconds([&] {
    p.spin = (p.spin + 7) % 360;
    render(page, 0);
  }, 20);
  warping.preview = false;
  double ref = bench::seconds([&] { render(page, 0); }, 20);
  resetWarp();
  bench::reportTime("pixels/transform preview frame of a 1080x1350 layer, sliders moving, vs one render", "s", ours, ref,
                    2);
});

}  // namespace
