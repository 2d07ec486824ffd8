#pragma once
// A fresh engine and tool state on a small page, with exact pixel content
// put on layers as raster strokes, and the checks every tool test makes:
// checkpoints taken and frame images equal to a replay.
#include <gtest/gtest.h>

#include <functional>

#include "codec/codec.h"
#include "engine/compose.h"
#include "engine_fixture.h"
#include "tools/fill.h"
#include "tools/layers.h"
#include "tools/selection.h"

struct ToolsTest : EngineTest {
  void SetUp() override {
    EngineTest::SetUp();
    tarn::resetFill();
    tarn::resetOverlays();
    tarn::resetLayerList();
    tarn::start(64, 48);
  }
  // An image of the page's size, transparent, with (x0,y0)-(x1,y1) in c.
  static tarn::Image box(int x0, int y0, int x1, int y1, tarn::RGBA c) {
    tarn::Image im(int(tarn::engine.doc.W), int(tarn::engine.doc.H));
    for (int y = y0; y < y1; y++)
      for (int x = x0; x < x1; x++) im.set(x, y, c);
    return im;
  }
  // Appends and paints a raster stroke of im on slot l, as an import does.
  static void put(const tarn::Image& im, int64_t l) {
    tarn::engine.doc.Strokes.push_back(tarn::rasterStroke(im, l));
    tarn::paint(tarn::engine.doc.Strokes.back());
  }
  // The number of checkpoints that f takes (the history stays below 40).
  static size_t checkpointsOf(const std::function<void()>& f) {
    size_t before = tarn::hist.history.size();
    f();
    return tarn::hist.history.size() - before;
  }
  // The live frame images equal a full replay of the strokes.
  static void expectReplayed() {
    auto live = snapshotFrames();
    tarn::replayAll();
    EXPECT_TRUE(snapshotFrames() == live) << "frame images differ from a replay";
  }
  static tarn::Image page() {
    tarn::Image im;
    tarn::render(im, 0);
    return im;
  }
  // True when Order is a permutation of 0..255.
  static bool orderValid() {
    std::array<bool, tarn::kSlots> seen{};
    for (int64_t s : tarn::engine.doc.Order) {
      if (s < 0 || s >= tarn::kSlots || seen[size_t(s)]) return false;
      seen[size_t(s)] = true;
    }
    return true;
  }
};
