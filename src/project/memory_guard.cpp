#include "project/memory_guard.h"

#include "engine/engine_state.h"
#include "engine/history_state.h"
#include "engine/layer_cache.h"
#include "engine/process_replay.h"
#include "project/pages.h"
#include "project/sessions.h"

namespace tarn {

// Records are copied by value; images and lists are shared, and the
// program never changes a shared one in place.
struct SavedState {
  EngineState engine;
  HistoryState hist;
  BookState book;
  SessionState sessions;
  LayerCacheState cache;
  ReplayState replay;
};

void SavedStateDelete::operator()(SavedState* s) const { delete s; }

SavedStateRef saveState() {
  return SavedStateRef(new SavedState{engine, hist, book, sessions, layerCache, replayState});
}

void restoreState(SavedState& s) {
  engine = std::move(s.engine);
  hist = std::move(s.hist);
  book = std::move(s.book);
  sessions = std::move(s.sessions);
  layerCache = std::move(s.cache);
  replayState = std::move(s.replay);
  changed();
}

}  // namespace tarn
