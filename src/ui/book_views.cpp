// The book's browsing views: the book browser with its flip, the shelf of
// recent sketchbooks, the page grid, the two-page view and the view
// rotation popup.
#include <algorithm>
#include <cstdio>
#include <string>

#include "book/browse.h"
#include "book/thumb_cache.h"
#include "engine/clock.h"
#include "engine/engine_state.h"
#include "engine/raster.h"
#include "project/library_list.h"
#include "project/pages.h"
#include "ui/app.h"
#include "ui/book_cards.h"
#include "ui/book_ui.h"
#include "ui/kit.h"
#include "ui/locale.h"
#include "ui/menus.h"
#include "ui/new_project.h"
#include "ui/screen.h"
#include "ui/screen_state.h"
#include "ui/studio.h"
#include "ui/own_names.h"

namespace tarn {

namespace {

constexpr RGBA kRibbon{195, 54, 81, 255};
constexpr int64_t kFlipSlideMs = 200;

// Plain division rounds towards zero: half(-5) is -3, where -5 / 2 would be -2.
int half(int v) { return v >= 0 ? v / 2 : -((1 - v) / 2); }  // floor

// A pattern of the translation table ("%d hojas", "%02d    /    %02d")
// filled with up to two numbers.
std::string format(const std::string& f, int64_t a, int64_t b) {
  char t[160];
  std::snprintf(t, sizeof t, f.c_str(), int(a), int(b));
  return t;
}

int64_t pageCount() { return int64_t(book.pages.size()); }

// The record whose size gives a card's proportions: the page, or 4 : 5 for the cover.
Doc proportions(int64_t i) {
  // Returns a copy, so the caller may pass -1 for the cover without indexing book.pages.
  if (i >= 0) return book.pages[size_t(i)];
  Doc d;
  d.W = 4, d.H = 5;
  return d;
}

// ---- Book browser

// Card k of the fan for the page (or cover) with proportions d, before the flip shift.
IRect fanCard(int k, int side, const Doc& d) {
  const int sw = kit.sw, sh = kit.sh, a = sw / 2;
  // The height limit shrinks by 7 percent per step from the centre. In a 1000 x 700 window it is
  // 453 for k = 0 and 453 * 93 / 100 = 421 for k = 1.
  const int64_t limit = int64_t(std::min(sh - 247, 458)) * (100 - 7 * k) / 100;
  // The width follows from the height limit but may take at most 43 percent of the window. With a
  // limit of 453 and a window 1000 wide, a 4 : 5 page gets 362, while a 2 : 1 page is cut from 906
  // to 430.
  int64_t w = std::min<int64_t>(limit * d.W / d.H, int64_t(sw) * 43 / 100);
  // Recomputed from the capped width so that the proportions hold: the 2 : 1 page becomes 430 x
  // 215.
  int64_t h = std::min<int64_t>(w * d.H / d.W, limit);
  // Extremely narrow or flat pages still get a card that can be seen and clicked.
  w = std::max<int64_t>(w, 12);
  h = std::max<int64_t>(h, 12);
  int centre = a;
  // The first neighbour sits 19 percent of the window from the centre and each further one 4.6
  // percent more: 190, 236, 282 pixels at a width of 1000.
  if (k >= 1) centre += side * (sw * 19 / 100 + (k - 1) * sw * 46 / 1000);
  const int left = centre - int(w) / 2;
  const int top = (sh + 24) / 2 + 4 * k - int(h) / 2;
  return {left, top, left + int(w), top + int(h)};
}

void sectionTab(IRect r, const std::string& section) {
  rect(r.x0 + 23, r.y0 - 12, 134, 22, yellow);
  plainText(r.x0 + 28, r.y0 - 8, shortText(section, 115), navy, fonts.normal);
}

void fanCardAt(int64_t i, int k, int side) {
  const Doc d = proportions(i);
  IRect r = fanCard(k, side, d);
  if (k == 0 && app.flipPages) {
    const int64_t t = nowMs() - browse.flipStart;
    if (t >= 0 && t < kFlipSlideMs) {
      const int shift = int((1 - double(t) / kFlipSlideMs) * r.dx() * double(browse.flipSign) * 0.32);
      r.x0 += shift, r.x1 += shift;
    }
  }
  card(r, i < 0 ? book.jacket : d.Thumb, i < 0, d);
  if (k == 0) {
    bindingArt(r);
    if (i >= 0 && !d.Section.empty()) sectionTab(r, d.Section);
  }
  if (i >= 0 && d.Star) rect(r.x1 - 28, r.y0 - 3, 14, 34, kRibbon);
  hit(r.x0, r.y0, r.dx(), r.dy(), [i] {
    if (i >= pageCount()) return;  // a page gone since the frame was drawn
    if (i == browse.focusPage) openSelected();
    else nav(i - browse.focusPage, app.flipPages, nowMs());
  });
}

// The focused page's caption line.
std::string focusCaption() {
  if (browse.focusPage < 0) return tr("Portada") + "   /   " + shownName(book.bookName);
  const Doc& d = book.pages[size_t(browse.focusPage)];
  return shownName(d.Title) + "   /   " + d.Date + "     " + d.Note;
}

void setFocusedAsCover() {
  // The cover has no record in book.pages, so its index of -1 must not reach the lookup below.
  if (browse.focusPage < 0) return;
  book.jacket = book.pages[size_t(browse.focusPage)].Thumb;
  book.notebook = true;
  engine.dirty = true;
  changed();
  engine.message = "Portada guardada";
  // The step from any page to the cover at -1: from page index 3 it is -4.
  nav(-1 - browse.focusPage, app.flipPages, nowMs());
}

void fanUI() {
  const int sw = kit.sw, sh = kit.sh, a = sw / 2;
  bookBackdrop("Cuaderno", "Rueda o flechas para hojear     /     Enter abre la hoja");
  btn(sw - 328, 24, 106, "Biblioteca", false, [] { action("shelf"); });
  btn(sw - 220, 24, 106, "Miniaturas", false, [] { action("index"); });
  btn(sw - 112, 24, 106, "Doble página", false, [] { action("spread"); });
  centeredHeadline(84, shortText(shownName(book.bookName), 310));
  const int64_t n = pageCount();
  browse.focusPage = std::clamp<int64_t>(browse.focusPage, -1, std::max<int64_t>(n, 1) - 1);
  const int64_t f = browse.focusPage;
  centeredText(107, f < 0 ? tr("PORTADA") : format("%02d    /    %02d", f + 1, n), lilac);
  for (int k = int(std::min<int64_t>(n, 5)); k >= 0; k--) {
    for (int side : {-1, 1}) {
      if (k == 0 && side > 0) break;
      const int64_t i = f + side * k;
      if (i >= -1 && i < n) fanCardAt(i, k, side);
    }
  }
  centeredText(sh - 83, shortText(focusCaption(), sw - 90), white);
  const int y = sh - 31;
  btn(a - 352, y, 85, "Portada", false, [] { nav(-1 - browse.focusPage, app.flipPages, nowMs()); });
  btn(a - 265, y, 55, "<", false, [] { nav(-1, app.flipPages, nowMs()); });
  btn(a - 208, y, 100, "Abrir", true, [] { openSelected(); });
  btn(a - 106, y, 55, ">", false, [] { nav(1, app.flipPages, nowMs()); });
  btn(a - 43, y, 126, "+ Nueva hoja", false, [] {
    kit.popup.clear();
    action("nextpage");
  });
  btn(a + 87, y, 130, "Fijar de portada", false, [] { setFocusedAsCover(); });
  btn(a + 220, y, 134, "Foto de portada...", false, [] { action("jacket"); });
}

// ---- Shelf

void newSketchbook() {
  kit.popup.clear();
  action("new");
  // The form is touched only if the action has really opened it.
  if (form.open) form.bookChoice = true;
}

void shelfUI() {
  const int sw = kit.sw, sh = kit.sh;
  bookBackdrop("Biblioteca", "Proyectos recientes de este equipo     /     Hasta 24 archivos");
  centered(89, "Mis cuadernos");
  const int cols = shelfColumns(sw);
  const int cell = std::min((sw - 46) / cols, 232);
  const int rowH = (sh - 180) / 2;
  const auto& list = library.recent;
  const int64_t n = int64_t(list.size());
  browse.selected = std::clamp<int64_t>(browse.selected, 0, std::max<int64_t>(n - 1, 0));
  if (list.empty()) label(sw / 2 - 147, sh / 2, "Abre o guarda un .tarn para añadirlo a la biblioteca.", white, fonts.normal);
  const int left = (sw - cols * cell) / 2;
  for (int slot = 0; slot < 2 * cols; slot++) {
    const int64_t e = browse.selected + slot;
    if (e >= n) break;
    const Item& it = list[size_t(e)];
    const int cx = left + cell * (slot % cols), row = slot / cols;
    const int ch = std::max(std::min(cell - 20, rowH - 55), 12), cw = ch * 4 / 5;
    const int top = 123 + rowH * row;
    const IRect r{cx + (cell - cw) / 2, top, cx + (cell - cw) / 2 + cw, top + ch};
    card(r, it.Art, true, Doc{});
    centeredIn(cx, cell, top + ch + 14, shortText(shownName(it.Name), cell - 15), white);
    centeredIn(cx, cell, top + ch + 30, tr(counted("{} hoja¦{} hojas", it.Count)), lilac);
    const std::string path = it.Path;
    hit(cx, top, cell, rowH, [path] { action("recent:" + path); });
  }
  const int y = sh - 31, per = 2 * cols;
  btn(sw / 2 - 224, y, 54, "<<", false, [per] { browse.selected = std::max<int64_t>(browse.selected - per, 0); });
  btn(sw / 2 - 166, y, 150, "Nuevo cuaderno", false, [] { newSketchbook(); });
  btn(sw / 2 - 12, y, 150, "Abrir archivo...", false, [] { action("open"); });
  btn(sw / 2 + 142, y, 55, ">>", false, [per, n] {
    if (browse.selected + per < n) browse.selected += per;
  });
}

// ---- Two-page view and rotation

void turnFromView(int64_t i) {
  if (i < 0 || i >= pageCount()) return;  // a page gone since the frame was drawn
  kit.popup.clear();
  if (i != book.page) turnTo(i);
}

void spreadUI() {
  const int a = half(kit.sw), mid = half(kit.sh);
  const int x = a - 321, y = mid - 203;
  rect(x + 3, y + 3, 642, 406, dark);
  bevel(x, y, 642, 406, face, false);
  grad(x + 3, y + 3, 636, "Cuaderno    /   Doble página");
  const int64_t n = pageCount();
  const int64_t m = std::max<int64_t>(0, std::min(book.page, n - 2));
  for (int side = 0; side < 2 && m + side < n; side++) {
    const int64_t i = m + side;
    const Doc& d = book.pages[size_t(i)];
    const int px = side ? a + 1 : a - 312, py = mid - 172;
    picture(d.Thumb, IRect{px, py, px + 310, py + 310});
    char t[32];
    std::snprintf(t, sizeof t, "%lld    ", (long long)(i + 1));
    plainText(px, py + 316, shortText(t + shownName(d.Title), 299), dark, fonts.normal);
    hit(px, py, 310, 310, [i] { turnFromView(i); });
  }
  btn(x + 642 - 101, y + 406 - 36, 88, "Cerrar", false, [] { kit.popup.clear(); });
}

void rotationUI() {
  const int x = half(kit.sw) - 180, y = kit.sh - 144 - 49;
  rect(x + 3, y + 3, 360, 98, dark);
  bevel(x, y, 360, 98, face, false);
  grad(x + 3, y + 3, 354, "Rotar la vista");
  slider(x + 12, y + 32, 336, "Ángulo en grados", screen.angle, -180, 180);
  // Both values are cleared together, so the slider's angle and the view's rotation do not
  // disagree.
  btn(x + 12, y + 62, 120, "Restablecer", false, [] { screen.rotation = screen.angle = 0; });
  btn(x + 360 - 101, y + 62, 88, "Listo", true, [] { kit.popup.clear(); });
}

}  // namespace

bool fullWindowView() { return kit.popup == "fan" || kit.popup == "shelf"; }

int shelfColumns(int sw) {
  // At least 3 columns however narrow the window, at most 6: widths of 500, 900 and 1500 give 3, 4
  // and 6.
  const int c = std::min(sw / 205, 6);
  return c < 4 ? 3 : c;
}

void pageGrid(int x, int y) {
  const int64_t n = pageCount();
  for (int64_t i = browse.indexStart; i < browse.indexStart + 8 && i < n; i++) {
    const Doc& d = book.pages[size_t(i)];
    const int col = int(i % 4), row = int((i - browse.indexStart) / 4);
    const int tx = x + 12 + 147 * col, ty = y + 32 + 151 * row;
    bevel(tx, ty, 144, 148, face, i == book.page);
    rect(tx + 12, ty + 5, 120, 120, white);
    if (auto im = thumbImage(d.Thumb)) scaleNearest(kit.screen, *im, IRect{tx + 12, ty + 5, tx + 132, ty + 125});
    std::string title = d.Title.empty() ? format(tr("Hoja %d"), i + 1, 0) : shownName(d.Title);
    if (d.Star) title = "* " + title;
    plainText(tx + 7, ty + 129, shortText(title, 131), dark, fonts.normal);
    hit(tx, ty, 144, 148, [i] { turnFromView(i); });
  }
  const Doc& cur = engine.doc;
  plainText(x + 12, y + 340, shortText(cur.Date + "   /   " + cur.Note, 565), navy, fonts.normal);
  const int by = y + 423 - 36;
  btn(x + 12, by, 46, "<<", false, [] { browse.indexStart = std::max<int64_t>(browse.indexStart - 8, 0); });
  btn(x + 60, by, 46, ">>", false, [n] {
    if (browse.indexStart + 8 < n) browse.indexStart += 8;
  });
  btn(x + 110, by, 120, "Nueva hoja", false, [] {
    kit.popup.clear();
    action("nextpage");
  });
  btn(x + 232, by, 95, "Nota...", false, [] { action("note"); });
  const int64_t pages = std::max<int64_t>(n, 1);
  const std::string of = counted("{} / {} hoja¦{} / {} hojas", pages, {std::to_string(book.page + 1), std::to_string(pages)});
  plainText(x + 336, by + 5, tr(of), dark, fonts.normal);
}

bool bookPopup() {
  const std::string& id = kit.popup;
  if (id == "fan") fanUI();
  else if (id == "shelf") shelfUI();
  else if (id == "spread") spreadUI();
  else if (id == "rotate") rotationUI();
  else return bookDialog();
  // Reached only for the four views handled here; other ids take their answer from bookDialog(),
  // whose false means the popup is not one of the book's.
  return true;
}

}  // namespace tarn
