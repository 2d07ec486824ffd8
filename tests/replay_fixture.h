#pragma once
// Replay equality: the frame images the engine holds against a full replay
// of the page made one stroke after another on the calling thread.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "codec/codec.h"
#include "engine/engine_state.h"
#include "engine/layer_cache.h"
#include "engine/replay.h"
#include "engine/workers.h"

namespace replaytest {

using Layers = std::array<tarn::FrameSet, tarn::kSlots>;

// Every slot cleared and every stroke painted in order, as the first version
// of the program replayed; the engine's images and cache are left as they were.
inline Layers oneByOne() {
  tarn::LayerCacheState cache = tarn::layerCache;
  Layers kept = tarn::engine.layers;
  for (auto& f : tarn::engine.layers) f.fill(nullptr);
  for (const tarn::Stroke& s : tarn::engine.doc.Strokes) tarn::paint(s);
  Layers out = tarn::engine.layers;
  tarn::engine.layers = kept;
  tarn::layerCache = cache;
  return out;
}

// "" when a and b hold the same frame images, else the first difference.
inline std::string difference(const Layers& a, const Layers& b) {
  for (int l = 0; l < tarn::kSlots; l++)
    for (int f = 0; f < tarn::kFrames; f++) {
      const auto& x = a[size_t(l)][size_t(f)];
      const auto& y = b[size_t(l)][size_t(f)];
      if (bool(x) != bool(y))
        return "slot " + std::to_string(l) + " frame " + std::to_string(f) + (x ? " exists only here" : " is missing");
      if (x && !(*x == *y)) return "slot " + std::to_string(l) + " frame " + std::to_string(f) + " differs";
    }
  return "";
}

// Worker counts every equality test runs with: the caller alone, two, many.
inline const int kWorkerCounts[] = {1, 2, 9};

struct WorkersGuard {
  explicit WorkersGuard(int n) { tarn::setWorkerCount(n); }
  ~WorkersGuard() { tarn::setWorkerCount(0); }
};

}  // namespace replaytest
