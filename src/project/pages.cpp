#include "project/pages.h"

#include <algorithm>

#include "codec/codec.h"
#include "engine/compose.h"
#include "engine/engine_state.h"
#include "engine/layer_cache.h"
#include "engine/raster.h"
#include "engine/process_replay.h"
#include "engine/replay.h"
#include "project/history.h"

namespace tarn {

BookState book;

void resetBook() { book = BookState{}; }

namespace {
constexpr int kThumb = 352;
constexpr RGBA kFace{210, 214, 223, 255};

Bytes thumbnail() {
  const Doc& d = engine.doc;
  Image page(int(d.W), int(d.H));
  render(page, 0);
  Image t(kThumb, kThumb);
  fill(t, kFace);
  int m = int(std::max(d.W, d.H));
  int w = std::max(1, int(d.W) * kThumb / m), h = std::max(1, int(d.H) * kThumb / m);
  int x = (kThumb - w) / 2, y = (kThumb - h) / 2;
  scaleInto(t, page, IRect{x, y, x + w, y + h});
  return Bytes(codec::encodePng(t));
}
}  // namespace

void syncPage() {
  if (book.pages.empty()) {
    book.pages = Slice<Doc>({engine.doc});
    book.page = 0;
  }
  Doc& d = engine.doc;
  d.Selected = selectionData();
  d.UndoTail = undoTail();
  d.Palette = Slice<RGBA>(std::vector<RGBA>(engine.colors.begin(), engine.colors.end()));
  d.Thumb = thumbnail();
  // A new list: a rescue copy may still share the old one.
  std::vector<Doc> pages = book.pages.vec();
  pages[size_t(book.page)] = d;
  book.pages = Slice<Doc>(std::move(pages));
}

void activate(int64_t i) {
  finishReplay();
  // The page being left stays cached for turning back to it.
  if (!engine.stroke) markShown();
  changed();
  resetSelection();
  book.page = i;
  engine.doc = book.pages[size_t(i)];
  Doc& d = engine.doc;
  // Strokes drawn on this page must not land in storage that the stored page
  // (or a copy of it) could also grow into.
  d.Strokes.cutCapacity();
  engine.layer = d.Order[size_t(std::clamp<int64_t>(d.Count - 1, 0, kSlots - 1))];
  if (!d.Selected.empty()) {
    if (auto m = readStencil(d.Selected)) {
      engine.selection.sel = m;
      engine.selection.selectedData = d.Selected;
    }
  }
  engine.base = nullptr;
  if (d.Palette.size() == 20) std::copy(d.Palette.begin(), d.Palette.end(), engine.colors.begin());
  if (!d.Base.empty()) {
    if (auto im = decode(d.Base)) {
      auto b = std::make_shared<Image>(int(d.W), int(d.H));
      copyOnto(*b, *im, 0, 0);
      engine.base = std::move(b);
    }
  }
  replayAll();
  engine.frame = 0;
  rebuildUndoTail();
}

}  // namespace tarn
