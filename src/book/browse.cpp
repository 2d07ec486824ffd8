/*
 * Moves one shared focus through the cards, where an empty book still counts as one page.
 */
#include "book/browse.h"

#include <algorithm>

#include "project/pages.h"

namespace tarn {

BrowseState browse;

void resetBrowse() { browse = BrowseState{}; }

void nav(int64_t v, bool animate, int64_t now) {
  const int64_t last = std::max<int64_t>(int64_t(book.pages.size()), 1) - 1;
  const int64_t to = std::max<int64_t>(std::min(browse.focusPage + v, last), -1);
  // A move already stopped at an end leaves the last flip's time untouched.
  if (to == browse.focusPage) return;
  if (animate) {
    browse.flipStart = now;
    browse.flipSign = to - browse.focusPage;
  }
  browse.focusPage = to;
}

}  // namespace tarn
