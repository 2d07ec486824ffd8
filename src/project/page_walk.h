#pragma once
// Exports that visit every page of a book (activate on each) put the
// project back as it was afterwards: the page, its layer images, the
// current layer, the base image, the undo and redo lists and the animation
// frame. The selection is not kept: it ends up cleared.
#include <array>
#include <vector>

#include "engine/engine_state.h"

namespace tarn {

struct PageWalk {
  int64_t page = 0;
  std::array<FrameSet, kSlots> layers{};
  int64_t layer = 0;
  ConstImageRef base;
  std::vector<State> history, future;
  int frame = 0;
};

// Stores the current page (syncPage) and keeps what the walk will change.
PageWalk beginWalk();
// Puts it all back; the swatches take the page's own palette.
void endWalk(PageWalk&& w);

}  // namespace tarn
