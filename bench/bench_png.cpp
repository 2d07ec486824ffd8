// PNG encoding of a drawing: the fast setting used for interactive payloads
// against libpng's default compression and filtering.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "bench.h"
#include "codec/codec.h"

namespace {

// A 1080 x 1350 page: opaque paper with a few hundred anti-aliased strokes
// of a few inks, some of them translucent.
tarn::Image drawing() {
  const int W = 1080, H = 1350;
  tarn::Image im(W, H);
  for (int y = 0; y < H; y++)
    for (int x = 0; x < W; x++) im.set(x, y, {250, 246, 236, 255});
  const tarn::RGBA inks[] = {{30, 30, 36, 255}, {40, 70, 160, 255}, {180, 40, 40, 255}, {90, 90, 90, 120}};
  // A constant seed makes the picture, and so the encoded sizes, the same on every run.
  uint32_t seed = 12345;
  // Dropping the low 8 bits leaves 24, and dividing by 2^24 gives a value in [0, 1), so int(rnd()
  // * 4) stays within the four inks.
  auto rnd = [&] {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) / double(1 << 24);
  };
  // Straight "over" of ink with coverage on premultiplied opaque paper.
  auto plot = [&](int x, int y, const tarn::RGBA& ink, double cover) {
    // Coverage scales the ink's own alpha: alpha 120 at half coverage gives 60.
    int a = int(ink.A * cover + 0.5);
    if (a <= 0) return;
    uint8_t* p = im.at(x, y);
    // Adding 127 rounds the division by 255: ink 90 at alpha 120 over paper 250 gives 175. The
    // paper stays opaque, so p[3] is left alone.
    p[0] = uint8_t((ink.R * a + p[0] * (255 - a) + 127) / 255);
    p[1] = uint8_t((ink.G * a + p[1] * (255 - a) + 127) / 255);
    p[2] = uint8_t((ink.B * a + p[2] * (255 - a) + 127) / 255);
  };
  for (int s = 0; s < 400; s++) {
    const tarn::RGBA& ink = inks[int(rnd() * 4)];
    // Multiplying two draws favours thin strokes; the radius runs from 0.8 to just under 9.8.
    double r = 0.8 + rnd() * rnd() * 9;
    double x = rnd() * W, y = rnd() * H, dir = rnd() * 6.283;
    for (int seg = 0, n = 4 + int(rnd() * 20); seg < n; seg++) {
      dir += (rnd() - 0.5) * 0.9;
      double len = 8 + rnd() * 30, nx = x + std::cos(dir) * len, ny = y + std::sin(dir) * len;
      // The box is clamped to the page because plot() does no bounds check; a segment wholly
      // outside gives an empty loop.
      int x0 = std::max(0, int(std::min(x, nx) - r - 1)), x1 = std::min(W - 1, int(std::max(x, nx) + r + 1));
      int y0 = std::max(0, int(std::min(y, ny) - r - 1)), y1 = std::min(H - 1, int(std::max(y, ny) + r + 1));
      double dx = nx - x, dy = ny - y, dd = dx * dx + dy * dy;
      for (int py = y0; py <= y1; py++)
        for (int px = x0; px <= x1; px++) {
          // t is the nearest point along the segment, clamped to its ends, which makes round caps.
          // Since len is at least 8, dd is never zero.
          double t = std::clamp(((px + 0.5 - x) * dx + (py + 0.5 - y) * dy) / dd, 0.0, 1.0);
          double ex = px + 0.5 - (x + t * dx), ey = py + 0.5 - (y + t * dy);
          // The edge is a one-pixel ramp: with r = 3, distance 2.5 covers fully, 3 covers half and
          // 3.5 nothing.
          double cover = std::clamp(r + 0.5 - std::sqrt(ex * ex + ey * ey), 0.0, 1.0);
          if (cover > 0) plot(px, py, ink, cover);
        }
      x = nx, y = ny;
    }
  }
  return im;
}

static bench::Register r("png", [] {
  tarn::Image im = drawing();
  size_t fastSize = 0, stdSize = 0;
  double fast = bench::seconds([&] { fastSize = tarn::codec::encodePng(im, tarn::codec::PngLevel::fast).size(); });
  double standard = bench::seconds([&] { stdSize = tarn::codec::encodePng(im, tarn::codec::PngLevel::standard).size(); });
  bench::reportTime("png fast encode vs libpng default", "s", fast, standard, 0.3333);
  // reportTime serves for sizes as well, since smaller is better: the fast file may be up to 1.3
  // times the default one.
  bench::reportTime("png fast size vs libpng default", "bytes", double(fastSize), double(stdSize), 1.3);
});

}  // namespace
