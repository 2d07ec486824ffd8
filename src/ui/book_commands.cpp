// The sketchbook's commands: the page and cover commands, the browsers'
// popups and the library list, as the command chain offers them.
#include "ui/book_ui.h"

#include "book/browse.h"
#include "book/covers.h"
#include "book/page_turn.h"
#include "engine/clock.h"
#include "engine/engine_state.h"
#include "project/library_list.h"
#include "project/pages.h"
#include "project/program_folder.h"
#include "tools/layers.h"
#include "ui/app.h"
#include "ui/host.h"
#include "ui/screen_state.h"
#include "ui/studio.h"

namespace tarn {

namespace {

// What the interface shows of a page just entered: the whole page, the
// layer list from its top, no menu.
void entered() {
  fitView();
  screen.menu = -1;
  layerList.scroll = 0;
}

// The browser draws from book.pages while edits go to engine.doc, hence the sync before the popup
// opens. A focus of -1 is the cover.
void openBrowser(int64_t focus) {
  syncPage();
  browse.focusPage = focus;
  kit.popup = "fan";
}

}  // namespace

void turnTo(int64_t i) {
  // When turn() refuses the index, zoom, menu and layer scroll stay as they were.
  if (turn(i)) entered();
}

void openSelected() {
  // On the cover there is no page to open, so this flips one step forward and leaves the browser
  // up.
  if (browse.focusPage < 0) return nav(1, app.flipPages, nowMs());
  kit.popup.clear();
  // Opening the page that is already current only closes the browser and keeps its view.
  if (browse.focusPage != book.page) turnTo(browse.focusPage);
}

void openFan() { openBrowser(book.page); }

void openSpread() {
  syncPage();
  kit.popup = "spread";
}

void openCover(const std::string& path) {
  // On failure the message is shown and the browser is not opened; on success it opens focused on
  // the new cover.
  if (Err e = usePhoto(path)) return (void)ask(e.msg, kAskError);
  openBrowser(-1);
}

void openBackCover(const std::string& path) {
  if (Err e = useBackPhoto(path)) ask(e.msg, kAskError);
}

void addWide() {
  if (widePage()) entered();
}

bool pageCommand(const std::string& id) {
  if (id == "prev") {
    turnTo(book.page - 1);
  } else if (id == "forward") {
    syncPage();
    turnTo(book.page + 1);
  } else if (id == "nextpage") {
    syncPage();
    turnTo(int64_t(book.pages.size()));
  } else if (id == "duplicatepage") {
    duplicatePage();
    entered();
  } else if (id == "index") {
    syncPage();
    browse.indexStart = book.page / 8 * 8;
    kit.popup = "index";
  } else if (id == "star") {
    toggleStar();
  } else if (id == "bookname") {
    editName(book.bookName, "Título del cuaderno", [](const std::string& t) {
      book.bookName = t;
      book.notebook = true;
    });
  } else if (id == "pagetitle") {
    editName(engine.doc.Title, "Título de hoja", [](const std::string& t) { engine.doc.Title = t; });
  } else if (id == "note") {
    edit(engine.doc.Note, "Nota", [](const std::string& t) { engine.doc.Note = t; });
  } else {
    return false;
  }
  return true;
}

bool newActions(const std::string& id) {
  if (id == "merge") {
    alphaMerge();
  } else if (id == "shelf") {
    browse.selected = 0;
    kit.popup = "shelf";
  } else if (id == "rotate") {
    kit.popup = "rotate";
  } else if (id == "leftPage" || id == "rightPage") {
    movePage(id == "leftPage" ? -1 : 1);
  } else if (id == "clearList") {
    clearList(programFolder.folder);
  } else if (id == "clearCover") {
    // With no jacket, card() falls back on the embedded cover art.
    book.jacket = Bytes();
    engine.dirty = true;
  } else {
    return false;
  }
  return true;
}

bool bookStudio(const std::string& id) {
  if (id == "wide") {
    addWide();
  } else if (id == "archive") {
    syncPage();
    // The handler may be unset; the page is then synced and the id still counts as handled.
    if (windowsAction) windowsAction("archiveSave");
  } else if (id == "calendar") {
    syncPage();
    kit.popup = "calendar";
  } else if (id == "craft") {
    kit.popup = "craft";
  } else {
    return false;
  }
  return true;
}

}  // namespace tarn
