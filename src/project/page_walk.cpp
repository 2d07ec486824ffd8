#include "project/page_walk.h"

#include <algorithm>

#include "engine/history_state.h"
#include "project/pages.h"

namespace tarn {

PageWalk beginWalk() {
  syncPage();
  PageWalk w;
  w.page = book.page;
  w.layers = engine.layers;
  w.layer = engine.layer;
  w.base = engine.base;
  w.history = hist.history;
  w.future = hist.future;
  w.frame = engine.frame;
  return w;
}

void endWalk(PageWalk&& w) {
  resetSelection();
  book.page = w.page;
  engine.doc = book.pages[size_t(w.page)];
  engine.doc.Strokes.cutCapacity();
  engine.layers = std::move(w.layers);
  engine.layer = w.layer;
  engine.base = std::move(w.base);
  hist.history = std::move(w.history);
  hist.future = std::move(w.future);
  engine.frame = w.frame;
  const Slice<RGBA>& pal = engine.doc.Palette;
  std::copy_n(pal.begin(), std::min(pal.size(), engine.colors.size()), engine.colors.begin());
  changed();
}

}  // namespace tarn
