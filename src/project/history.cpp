/*
 * Keeps undo and redo as two stacks of whole-page snapshots and moves the page between them. An
 * edit calls checkpoint before it changes the page; undo and redo then swap the current state with
 * the top of one stack and replay the page. The same snapshots serve to count the strokes that can
 * still be undone after reopening, to rebuild the stack from that count, and to drop a trial.
 */
#include "project/history.h"

#include "engine/engine_state.h"
#include "engine/layer_cache.h"
#include "engine/replay.h"

namespace tarn {

namespace {
State current() { return State{engine.doc, engine.layer, engine.base}; }

void makeCurrent(State s) {
  engine.doc = std::move(s.D);
  engine.layer = s.L;
  engine.base = std::move(s.B);
  // The next appended stroke must go to new storage: other snapshots may still
  // hold strokes past this list's length.
  engine.doc.Strokes.cutCapacity();
}
}  // namespace

void checkpoint() {
  markShown();
  changed();
  hist.history.push_back(current());
  // Past 40 snapshots the oldest go first. A new edit also empties the redo list, whose states no
  // longer follow from the page.
  if (hist.history.size() > kHistoryLimit)
    hist.history = std::vector<State>(hist.history.end() - kHistoryLimit, hist.history.end());
  hist.future.clear();
  engine.dirty = true;
}

void restore(std::vector<State>& from, std::vector<State>& to) {
  changed();
  resetSelection();
  if (from.empty()) return;
  if (!engine.stroke) markShown();
  // The current page goes onto the opposite stack before it is replaced, which is what makes undo
  // and redo mirror each other.
  to.push_back(current());
  State s = std::move(from.back());
  from.pop_back();
  makeCurrent(std::move(s));
  replayAll();
  engine.dirty = true;
}

void undo() { restore(hist.history, hist.future); }
void redo() { restore(hist.future, hist.history); }

// Counts how many last strokes the history removes one at a time. With 5 strokes and snapshots of
// 4, 3 and 1 strokes the result is 2, since the third snapshot is not one stroke shorter.
int64_t undoTail() {
  const Doc& doc = engine.doc;
  size_t n = doc.Strokes.size(), start = n;
  for (auto it = hist.history.rbegin(); it != hist.history.rend() && start > 0; ++it) {
    const Doc& d = it->D;
    if (d.Strokes.size() != start - 1 || d.W != doc.W || d.H != doc.H || d.Count != doc.Count || d.Order != doc.Order)
      break;
    if (start >= 2 && !d.Strokes.sameList(doc.Strokes) && !(d.Strokes[start - 2] == doc.Strokes[start - 2])) break;
    if (!doc.Strokes[start - 1].handDrawn) break;
    start--;
  }
  return int64_t(n - start);
}

void rebuildUndoTail() {
  hist.history.clear();
  Doc& doc = engine.doc;
  size_t n = doc.Strokes.size();
  size_t j = size_t(std::min<int64_t>({doc.UndoTail, int64_t(kHistoryLimit), int64_t(n)}));
  // A negative count would have become a huge size_t in the cast above.
  if (doc.UndoTail < 0) j = 0;
  for (; j > 0; j--) {
    // With 10 strokes and a tail of 3, the snapshots hold 7, 8 and 9 strokes, oldest first, as
    // undo takes them from the back.
    size_t i = n - j;
    // handDrawn is never stored and only read here on the UI thread, so the
    // mark may be set on the shared stroke.
    doc.Strokes.mut(i).handDrawn = true;
    State s{doc, doc.Strokes[i].Layer, engine.base};
    s.D.Strokes = doc.Strokes.prefix(i);
    hist.history.push_back(std::move(s));
  }
  hist.future.clear();
}

void resume(size_t pos, size_t sub) {
  checkpoint();
  // A reference to the live list, so the new list is built apart and assigned only when old is no
  // longer read.
  const auto& old = engine.doc.Strokes;
  Slice<Stroke> fresh = Slice<Stroke>::emptyList();
  pos = std::min(pos, old.size());
  fresh.reserve(pos + 1);
  for (size_t i = 0; i < pos; i++) fresh.push_back(old[i]);
  if (sub > 0 && pos < old.size()) {
    Stroke s = old[pos];
    // The points are copied to a new list, which leaves the full stroke in the snapshot just taken
    // untouched.
    s.Points = Slice<P>(std::vector<P>(s.Points.begin(), s.Points.begin() + std::min(sub, s.Points.size())));
    fresh.push_back(std::move(s));
  }
  engine.doc.Strokes = std::move(fresh);
  for (int64_t i = 0; i < engine.doc.Count; i++) rebuild(engine.doc.Order[size_t(i)]);
  engine.message = "Retomado / Ctrl+Z para volver";
}

void trial() {
  // Entering a trial saves the page; leaving it through this call keeps the edits.
  if (!hist.trial) hist.trialState = current();
  hist.trial = !hist.trial;
}

void discard() {
  if (!hist.trial) return;
  // restore works on stacks, so the saved page is wrapped in one of its own. Both histories are
  // emptied afterwards, and with them the discarded page that restore has pushed.
  std::vector<State> one{hist.trialState};
  restore(one, hist.future);
  hist.trial = false;
  hist.history.clear();
  hist.future.clear();
}

}  // namespace tarn
