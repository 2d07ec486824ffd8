#pragma once
// The undo lists of the current page. The operations on them live with the
// project history; the engine only empties them when a page is replaced.
#include <vector>

#include "engine/model.h"

namespace tarn {

struct HistoryState {
  std::vector<State> history;  // oldest first
  std::vector<State> future;   // most recently undone last
  bool trial = false;          // rehearsal mode
  State trialState;
};

extern HistoryState hist;
inline void resetHistory() { hist = HistoryState{}; }

}  // namespace tarn
