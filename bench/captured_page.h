#pragma once
// A page drawn through the program's own stroke capture, as a person draws
// it: 1080 x 1350, the first six tools in turn, each stroke a 30-move drag of
// 60 to 300 pixels at pen pressure 0.7; stroke i goes to slots[i % n]. The
// layer cache keeps nothing of the drawing.
#include <cmath>
#include <random>
#include <vector>

#include "engine/engine_state.h"
#include "engine/history_state.h"
#include "engine/layer_cache.h"
#include "project/capture.h"
#include "project/pages.h"

namespace bench {

inline void drawCapturedPage(int strokes, const std::vector<int64_t>& slots) {
  using namespace tarn;
  resetEngine();
  resetBook();
  resetHistory();
  start(1080, 1350);
  setCacheBudget(0);  // the drawing itself keeps nothing: setup only
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> u(0, 1);
  for (int i = 0; i < strokes; i++) {
    engine.layer = slots[size_t(i) % slots.size()];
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

}  // namespace bench
