#pragma once
// A fresh engine with a small page, and helpers to draw like the pointer does.
#include <gtest/gtest.h>

#include <array>

#include "engine/engine_state.h"
#include "engine/replay.h"
#include "project/capture.h"
#include "project/history.h"
#include "project/pages.h"

struct EngineTest : ::testing::Test {
  void SetUp() override {
    tarn::resetEngine();
    tarn::resetBook();
    tarn::start(96, 80);
  }
  // A stroke drawn with the pointer through the given canvas points.
  static void draw(std::initializer_list<std::array<double, 3>> pts) {
    bool first = true;
    for (auto& p : pts) {
      if (first) tarn::beginStroke(p[0], p[1], p[2]);
      else tarn::addSample(p[0], p[1], p[2]);
      first = false;
    }
    tarn::endStroke();
  }
  static void line(double x0, double y0, double x1, double y1, int n = 12) {
    tarn::beginStroke(x0, y0, 1);
    for (int i = 1; i <= n; i++) tarn::addSample(x0 + (x1 - x0) * i / n, y0 + (y1 - y0) * i / n, 0.5 + 0.5 * (i % 2));
    tarn::endStroke();
  }
  // The frame images of every slot, as they are now.
  static std::vector<tarn::Image> snapshotFrames() {
    std::vector<tarn::Image> out;
    for (auto& fs : tarn::engine.layers)
      for (auto& f : fs) out.push_back(f ? *f : tarn::Image());
    return out;
  }
};
