#pragma once
// A replay of the whole page from blank, past the layer cache: what a
// reference that replays must time, so that no cached layer serves it.
#include "engine/engine_state.h"
#include "engine/layer_cache.h"
#include "engine/replay.h"

namespace bench {

inline void coldReplay() {
  tarn::resetLayerCache();
  for (auto& f : tarn::engine.layers) f.fill(nullptr);
  tarn::replayAll();
}

}  // namespace bench
