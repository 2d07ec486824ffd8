#include "project/page_walk.h"

#include <algorithm>

#include "engine/history_state.h"
#include "project/pages.h"

namespace tarn {

PageWalk::PageWalk()
    : page(book.page),
      layers(engine.layers),
      layer(engine.layer),
      base(engine.base),
      history(hist.history),
      future(hist.future),
      frame(engine.frame) {}

PageWalk::~PageWalk() {
  // The stored page made current without replaying it: its layer images
  // are the ones kept here.
  resetSelection();
  book.page = page;
  engine.doc = book.pages[size_t(page)];
  engine.doc.Strokes.cutCapacity();
  engine.layers = std::move(layers);
  engine.layer = layer;
  engine.base = std::move(base);
  hist.history = std::move(history);
  hist.future = std::move(future);
  engine.frame = frame;
  const Slice<RGBA>& pal = engine.doc.Palette;
  std::copy_n(pal.begin(), std::min(pal.size(), engine.colors.size()), engine.colors.begin());
  changed();
}

}  // namespace tarn
