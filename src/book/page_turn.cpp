#include "book/page_turn.h"

#include <cstdio>
#include <utility>
#include <vector>

#include "engine/engine_state.h"
#include "engine/history_state.h"
#include "engine/replay.h"
#include "project/pages.h"

namespace tarn {

namespace {

constexpr int64_t kWidestSpreadHalf = 2048;

// The page list with one page added at its end (a new list: stored copies
// elsewhere may share the old one).
void append(Doc d) {
  std::vector<Doc> pages = book.pages.vec();
  pages.push_back(std::move(d));
  book.pages = Slice<Doc>(std::move(pages));
}

int64_t pageCount() { return int64_t(book.pages.size()); }

// The title and the status text of page i (counted from 0): "Hoja 03".
std::string pageLabel(int64_t i) {
  char t[32];
  std::snprintf(t, sizeof t, "Hoja %02lld", (long long)(i + 1));
  return t;
}

}  // namespace

bool turn(int64_t i) {
  if (i < 0 || i > pageCount()) return false;
  syncPage();
  book.notebook = true;
  if (i == pageCount()) {
    const RGBA paper = engine.doc.Paper;
    const int64_t type = engine.doc.PaperType;
    start(engine.doc.W, engine.doc.H);
    engine.doc.Title = pageLabel(i);
    engine.doc.Paper = paper;
    engine.doc.PaperType = type;
    append(engine.doc);
  }
  hist.trial = false;  // a rehearsal does not carry over to another page
  activate(i);
  engine.dirty = true;
  engine.message = pageLabel(i);
  return true;
}

void duplicatePage() {
  syncPage();
  Doc copy = engine.doc;
  copy.Strokes = Slice<Stroke>(copy.Strokes.vec());
  copy.Title += " (copia)";
  append(std::move(copy));
  turn(pageCount() - 1);
}

void movePage(int step) {
  const int64_t to = book.page + step;
  if (to < 0 || to >= pageCount()) return;  // an unsynced single page has no neighbour
  syncPage();
  std::vector<Doc> pages = book.pages.vec();
  std::swap(pages[size_t(book.page)], pages[size_t(to)]);
  book.pages = Slice<Doc>(std::move(pages));
  book.page = to;
  engine.dirty = true;
  changed();
  engine.message = pageLabel(to);
}

void toggleStar() {
  engine.doc.Star = !engine.doc.Star;
  engine.dirty = true;
  changed();
}

bool widePage() {
  syncPage();
  if (engine.doc.W > kWidestSpreadHalf) {
    engine.message = "La hoja debe medir hasta 2048 px de ancho";
    return false;
  }
  turn(pageCount());
  Doc& d = engine.doc;
  d.W *= 2;
  d.Title = "Doble hoja";
  d.Spread = true;
  engine.axis = false;
  replayAll();  // the layer images take the new width
  syncPage();
  return true;
}

}  // namespace tarn
