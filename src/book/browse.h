#pragma once
// Where the book's browsing views stand: the focused card of the book
// browser and its flip animation, the first shelf entry, the first page of
// the page grid and the first row of the calendar.
#include <cstdint>

namespace tarn {

struct BrowseState {
  int64_t focusPage = 0;   // card in front in the book browser; -1 the cover
  int64_t flipStart = 0;   // wall-clock ms of the last flip
  int64_t flipSign = 0;    // new focus minus old focus of that flip
  int64_t selected = 0;    // first shelf entry shown
  int64_t indexStart = 0;  // first page of the page grid
  int64_t calStart = 0;    // first calendar row
};

extern BrowseState browse;
void resetBrowse();

// Moves the focus by v: not past the last page, and anything before the
// first page is the cover. A change starts a flip at `now` when animate.
void nav(int64_t v, bool animate, int64_t now);

}  // namespace tarn
