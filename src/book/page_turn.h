#pragma once
// Moving through a sketchbook: turning to a page or a new one, and the page
// commands that add, copy, move and mark pages. Each leaves the page being
// left stored (syncPage) before the next one is loaded (activate).
#include <cstdint>
#include <string>

namespace tarn {

// Goes to page i, or appends a new page of the current size and paper when
// i is the page count; false (nothing happens) when i is outside 0..count.
bool turn(int64_t i);
// "duplicatepage": a copy with its own strokes, titled "... (copia)", at
// the end of the book, then turned to.
void duplicatePage();
// "leftPage" (step -1) and "rightPage" (step 1): the current page swaps
// places with its neighbour; nothing at either end.
void movePage(int step);
// "star": the current page's mark on or off.
void toggleStar();
// "wide": a new page of twice the width at the end of the book; false, with
// the refusal in the status line, when the page is wider than 2048 pixels.
bool widePage();

}  // namespace tarn
