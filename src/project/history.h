#pragma once
// Undo by whole-page snapshots, the undo tail kept across reopening, resuming
// from a replay position, and rehearsal edits.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/history_state.h"

namespace tarn {

inline constexpr size_t kHistoryLimit = 40;

void checkpoint();
// Undo: restore(hist.history, hist.future); redo: the other way round.
void restore(std::vector<State>& from, std::vector<State>& to);
void undo();
void redo();
int64_t undoTail();
// Rebuilds the history from the page's UndoTail (on opening a page).
void rebuildUndoTail();
// Continues drawing from a replay position: pos whole strokes plus the first
// sub points of the next one.
void resume(size_t pos, size_t sub);
// "trial" and "discard".
void trial();
void discard();

}  // namespace tarn
