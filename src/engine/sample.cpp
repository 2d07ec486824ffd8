/*
 * Draws a short wavy stroke with the current tool settings and blends it over a fixed rectangle of
 * the screen image.
 */
#include "engine/sample.h"

#include <algorithm>
#include <cmath>

#include "engine/dab.h"
#include "engine/engine_state.h"
#include "engine/noise.h"
#include "engine/raster.h"

namespace tarn {

Image samplePreview() {
  Image im(kSampleW, kSampleH);
  RGBA c = engine.tool == 12 ? RGBA{255, 255, 255, 255} : engine.colors[size_t(engine.ink)];
  // An erasing stroke needs something to remove, so the background is filled with ink first.
  if (engine.erase) fill(im, engine.colors[size_t(engine.ink)]);
  Stroke s;
  s.Seed = 41;
  s.Brush = engine.tool;
  s.Ink = c;
  s.Size = std::min(engine.size, 32);
  s.Mode = engine.mode;
  s.Erase = engine.erase;
  if (engine.customPen) s.Nib = engine.nib;
  for (int i = 0; i < 184; i++) {
    double x = i + 7;
    double y = 20 + 5 * std::sin(10.0 * i / 184) + engine.rough * 0.45 * wave(12, i / 5.0) +
               engine.wig * wave(102 * int64_t(engine.frame), 0.0625 * i);
    // The last argument rises from 0.12 to 0.99 at i = 92 and falls back, tapering both ends.
    dot(im, s, x, y, 0.87 * std::sin(M_PI * i / 184) + 0.12);
  }
  return im;
}

void sample(Image& screen) {
  Image pv = samplePreview();
  Image region(kSampleW, kSampleH);
  // Pixels beyond a small screen are not read.
  for (int y = 0; y < kSampleH; y++)
    for (int x = 0; x < kSampleW; x++)
      if (kSampleX + x < screen.w && kSampleY + y < screen.h) region.set(x, y, screen.get(kSampleX + x, kSampleY + y));
  over(region, pv);
  copyOnto(screen, region, kSampleX, kSampleY);
}

}  // namespace tarn
