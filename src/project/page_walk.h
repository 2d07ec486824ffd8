#pragma once
// Exports that visit every page of a book (activate on each) put the
// project back as it was when they end, on every way out: the page, its
// layer images, the current layer, the base image, the undo and redo lists,
// the animation frame and the swatches of the page. The selection is not
// kept: it ends up cleared.
#include <array>
#include <vector>

#include "engine/engine_state.h"

namespace tarn {

struct PageWalk {
  // Records the current state; the caller has stored the page (syncPage).
  PageWalk();
  ~PageWalk();
  PageWalk(const PageWalk&) = delete;
  PageWalk& operator=(const PageWalk&) = delete;

  int64_t page = 0;
  std::array<FrameSet, kSlots> layers{};
  int64_t layer = 0;
  ConstImageRef base;
  std::vector<State> history, future;
  int frame = 0;
};

}  // namespace tarn
