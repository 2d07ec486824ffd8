#pragma once
// Memory running out while a command opens, replays or imports must not end
// the program: the command's work is undone and the program goes on with
// the project as it was.
#include <memory>
#include <new>

namespace tarn {

// What a command may change: the page, its layer images and caches, the
// history, the sketchbook and the open tabs.
struct SavedState;
struct SavedStateDelete {
  void operator()(SavedState* s) const;
};
using SavedStateRef = std::unique_ptr<SavedState, SavedStateDelete>;
SavedStateRef saveState();
void restoreState(SavedState& s);

// Runs fn. When an allocation fails inside it, everything saveState() keeps
// is put back as it was before fn, and the result is false.
template <class Fn>
bool withinMemory(Fn&& fn) {
  SavedStateRef saved;
  try {
    saved = saveState();
    fn();
    return true;
  } catch (const std::bad_alloc&) {
    if (saved) restoreState(*saved);  // else nothing was done yet
    return false;
  }
}

}  // namespace tarn
