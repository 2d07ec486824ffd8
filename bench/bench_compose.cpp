// Page compositing against pixman: eight full-page layers in one blend mode.
#include <pixman.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "bench.h"
#include "engine/compose.h"
#include "engine/engine_state.h"

namespace {

using namespace tarn;

constexpr int kW = 1080, kH = 1350, kLayers = 8;

// Multiplications wrap modulo 2^32, so the same input gives the same layers on every run. Zero
// maps to zero: the first stroke of layer 0 is centred on the corner (0, 0) with radius 10, and
// clipping leaves a quarter of it.
uint32_t hash(uint32_t x) {
  x *= 0x9E3779B9u;
  x ^= x >> 16;
  x *= 0x7FEB352Du;
  x ^= x >> 15;
  return x;
}

// A layer like painted artwork: soft-edged round strokes (opaque cores,
// anti-aliased rims), a few translucent washes, and empty paper between.
ImageRef makeLayer(int k) {
  auto im = std::make_shared<Image>(kW, kH);
  // Colour and alpha go through the same rounded formula, so no channel can exceed alpha. Painting
  // a = 128 twice on an empty pixel gives alpha 128, then (255 * 128 + 128 * 127 + 127) / 255 =
  // 192.
  auto paint = [&](int x, int y, int r, int g, int b, int a) {
    uint8_t* p = im->at(x, y);
    int ia = 255 - a;  // premultiplied "over" of the colour at coverage a
    p[0] = uint8_t((r * a + p[0] * ia + 127) / 255);
    p[1] = uint8_t((g * a + p[1] * ia + 127) / 255);
    p[2] = uint8_t((b * a + p[2] * ia + 127) / 255);
    p[3] = uint8_t((255 * a + p[3] * ia + 127) / 255);
  };
  for (int i = 0; i < 60; i++) {
    uint32_t h = hash(uint32_t(k * 1000 + i));
    int cx = int(h % kW), cy = int((h >> 11) % kH);
    int rad = 10 + int(hash(h) % 110);
    int r = int(hash(h + 1) % 256), g = int(hash(h + 2) % 256), b = int(hash(h + 3) % 256);
    double feather = 1.5 + double(hash(h + 4) % 8);
    // The bounds are clipped here because paint() writes without checking coordinates.
    for (int y = std::max(0, cy - rad); y < std::min(kH, cy + rad); y++)
      for (int x = std::max(0, cx - rad); x < std::min(kW, cx + rad); x++) {
        double d = std::hypot(x - cx, y - cy);
        // The soft rim lies inside the radius: with rad 50 and feather 2, coverage is full up to d
        // = 48 and half at d = 49, which paints alpha 127.
        double cov = std::clamp((rad - d) / feather, 0.0, 1.0);
        if (cov > 0) paint(x, y, r, g, b, int(cov * 255));
      }
  }
  for (int i = 0; i < 3; i++) {
    uint32_t h = hash(uint32_t(k * 77 + i + 5000));
    int x0 = int(h % (kW - 200)), y0 = int((h >> 12) % (kH - 200));
    int w = 100 + int(hash(h) % 250), hh = 80 + int(hash(h + 9) % 220);
    int a = 60 + int(hash(h + 1) % 150);
    for (int y = y0; y < std::min(kH, y0 + hh); y++)
      for (int x = x0; x < std::min(kW, x0 + w); x++) paint(x, y, 40 + 20 * k, 200 - 15 * k, 120, a);
  }
  return im;
}

// The pixman images point into these vectors' storage and don't own it, so the buffers must keep
// their size and outlive the images.
struct Pixman {
  std::vector<std::vector<uint32_t>> layers;  // a8r8g8b8 copies of the layers
  std::vector<pixman_image_t*> images;
  std::vector<uint32_t> dst;
  pixman_image_t* dstImage = nullptr;
  uint32_t paper = 0;
};

void runPixman(Pixman& p, pixman_op_t op) {
  // Repainting the paper stops one timed run from blending onto the last one's result. The stride
  // here counts 32-bit words, while pixman_image_create_bits takes bytes.
  pixman_fill(p.dst.data(), kW, 32, 0, 0, kW, kH, p.paper);
  for (auto* im : p.images) pixman_image_composite32(op, im, nullptr, p.dstImage, 0, 0, 0, 0, 0, 0, kW, kH);
}

void benchCompose() {
  resetEngine();
  start(kW, kH);
  Doc& d = engine.doc;
  d.Count = kLayers;
  Pixman px;
  RGBA pp = d.Paper;
  px.paper = uint32_t(pp.A) << 24 | uint32_t(pp.R) << 16 | uint32_t(pp.G) << 8 | pp.B;
  px.dst.resize(size_t(kW) * kH);
  px.dstImage = pixman_image_create_bits(PIXMAN_a8r8g8b8, kW, kH, px.dst.data(), kW * 4);
  size_t clear = 0, opaque = 0;
  for (int l = 0; l < kLayers; l++) {
    auto im = makeLayer(l);
    engine.layers[size_t(l)][0] = im;
    // Growing the outer vector moves the inner ones without relocating their pixels, so images
    // made in earlier passes stay valid.
    auto& buf = px.layers.emplace_back(size_t(kW) * kH);
    for (size_t i = 0; i < buf.size(); i++) {
      const uint8_t* s = im->px.data() + i * 4;
      // Both sides hold premultiplied colour, so only the order changes: bytes 10, 20, 30, 255
      // become 0xFF0A141E.
      buf[i] = uint32_t(s[3]) << 24 | uint32_t(s[0]) << 16 | uint32_t(s[1]) << 8 | s[2];
      clear += s[3] == 0;
      opaque += s[3] == 255;
    }
    px.images.push_back(pixman_image_create_bits(PIXMAN_a8r8g8b8, kW, kH, buf.data(), kW * 4));
  }
  double total = double(kW) * kH * kLayers;
  bench::reportFigure("compose/layer pixels transparent", "%", 100.0 * double(clear) / total);
  bench::reportFigure("compose/layer pixels opaque", "%", 100.0 * double(opaque) / total);

  // Indexed by the same m as d.Mix and modes, so the order must match the engine's mode numbers.
  static const pixman_op_t ops[13] = {
      PIXMAN_OP_OVER,       PIXMAN_OP_MULTIPLY,   PIXMAN_OP_SCREEN,     PIXMAN_OP_OVERLAY, PIXMAN_OP_SOFT_LIGHT,
      PIXMAN_OP_HARD_LIGHT, PIXMAN_OP_DARKEN,     PIXMAN_OP_LIGHTEN,    PIXMAN_OP_DIFFERENCE,
      PIXMAN_OP_EXCLUSION,  PIXMAN_OP_ADD,        PIXMAN_OP_COLOR_DODGE, PIXMAN_OP_COLOR_BURN,
  };
  Image out(kW, kH);
  for (int m = 0; m < 13; m++) {
    for (int l = 0; l < kLayers; l++) d.Mix[l] = m;
    double ours = bench::seconds([&] { render(out, 0); });
    double ref = bench::seconds([&] { runPixman(px, ops[m]); });
    bench::reportTime(std::string("compose/render 8 layers ") + modes[m].svg, "s", ours, ref, m == 0 ? 1.25 : 3);
  }
  // Release the images while px still holds the pixels they refer to.
  for (auto* im : px.images) pixman_image_unref(im);
  pixman_image_unref(px.dstImage);
  resetEngine();
}

bench::Register r("compose", benchCompose);

}  // namespace
