#pragma once
// The sketchbook in the interface: its commands in the command chain, and
// the browsing views and craft dialogs drawn by the popup host.
#include <cstdint>
#include <string>

namespace tarn {

// "merge", "shelf", "rotate", "leftPage", "rightPage", "clearList" and
// "clearCover" ("place" reaches the pixel commands first); false for any
// other id.
bool newActions(const std::string& id);
// The page commands of the menus: "prev", "forward", "nextpage",
// "duplicatepage", "index", "star", "bookname", "pagetitle" and "note".
bool pageCommand(const std::string& id);
// The book ids of the studio dispatcher: "wide", "archive", "calendar", "craft".
bool bookStudio(const std::string& id);

// Turns to page i (or a new page at the end) and shows it whole.
void turnTo(int64_t i);
// "fan" and "spread": the book browser on the current page, the two-page view.
void openFan();
void openSpread();
// The book browser's "open": the focused page, or from the cover the first page.
void openSelected();
// "wide" from the crafts dialog and the menu.
void addWide();
// Front and back covers from a chosen image file; a failure in a message box.
void openCover(const std::string& path);
void openBackCover(const std::string& path);

// Draws the open popup when it is one of the book's views or dialogs
// ("fan", "shelf", "spread", "rotate", "craft", "covers", "calendar",
// "starred"); false for any other.
bool bookPopup();
// The craft, covers and calendar dialogs ("craft", "covers", "calendar",
// "starred"); false for any other popup.
bool bookDialog();
// True while the book browser or the shelf fills the window.
bool fullWindowView();
// Columns of the shelf in a window sw pixels wide.
int shelfColumns(int sw);
// The page grid inside the generic "index" frame whose content starts at (x, y).
void pageGrid(int x, int y);

}  // namespace tarn
