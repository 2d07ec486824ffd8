// The book crafts dialogs: "Personalizar cuaderno" with its craft buttons,
// the covers, and the calendar of all or of the starred pages.
#include <algorithm>
#include <cstdio>
#include <string>

#include "book/browse.h"
#include "book/crafts.h"
#include "engine/engine_state.h"
#include "project/pages.h"
#include "ui/book_cards.h"
#include "ui/book_ui.h"
#include "ui/kit.h"
#include "ui/locale.h"
#include "ui/menus.h"
#include "ui/pixel_ui.h"
#include "ui/screen.h"
#include "ui/studio.h"
#include "ui/own_names.h"

namespace tarn {

namespace {

// Rows per calendar page: 11 rows of 27 pixels end at 297, above the paging buttons at 319.
constexpr int kCalendarRows = 11;

// Tape and torn edge: a picture of the page in the current ink, pasted as
// a collage so that it can be placed; nothing when no layer is left.
void craftPicture(Image (*draw)(int, int, RGBA)) {
  const Doc& d = engine.doc;
  // Checked before anything is drawn or closed, so at the layer limit the dialog simply stays
  // open.
  if (d.Count >= maxLayers()) return;
  const Image im = draw(int(d.W), int(d.H), engine.colors[size_t(engine.ink)]);
  kit.popup.clear();
  pasteAsLayer(im, "Collage");
}

void sectionPrompt() {
  edit(engine.doc.Section, "Separador", [](const std::string& t) {
    engine.doc.Section = t;
    // Setting a divider also stars the page, whatever text was entered.
    engine.doc.Star = true;
  });
}

void openStarred() {
  syncPage();
  kit.popup = "starred";
}

struct Craft {
  const char* label;
  void (*run)();
};

// Entries without captures convert to plain function pointers, which lets the table be constexpr.
// Most go through action(), so they run like the same command given elsewhere. The count must
// match the loop in craftDialog().
constexpr Craft kCrafts[12] = {
    {"Portada...", [] { action("jacket"); }},
    {"Contraportada...", [] { action("backpic"); }},
    {"Ver tapas", [] { kit.popup = "covers"; }},
    {"Separador...", sectionPrompt},
    {"Calendario", [] { action("calendar"); }},
    {"Nueva doble hoja", [] { action("wide"); }},
    {"Sticker...", [] { action("sticker"); }},
    {"Cinta adhesiva", [] { craftPicture(tapePicture); }},
    {"Borde rasgado", [] { craftPicture(tornEdgePicture); }},
    {"Archivo por año", [] { action("archive"); }},
    {"Páginas favoritas", openStarred},
    {"Ver hojas", [] { action("fan"); }},
};

void craftDialog() {
  const Pt o = dialogBox("Personalizar cuaderno", 520, 393);
  for (int i = 0; i < 4; i++)
    btn(o.X + 123 * i, o.Y, 120, kBindings[i], book.binding == i, [i] {
      // Choosing a binding also marks the book as a notebook and the project as changed.
      book.binding = i;
      book.notebook = true;
      engine.dirty = true;
    });
  for (int i = 0; i < 12; i++) {
    const Craft& c = kCrafts[i];
    // Three columns by four rows: i = 7 lands in column 1, row 2, at (164, 107) from the origin.
    // The pointer is copied into the click action, so it holds no reference to the loop's
    // variable.
    btn(o.X + 164 * (i % 3), o.Y + 43 + 32 * (i / 3), 161, c.label, false, [run = c.run] { run(); });
  }
  const Doc& d = engine.doc;
  const int y = o.Y + 43 + 32 * 4 + 8;
  // Section and date are drawn with plainText() because they are the user's data, while label() is
  // used for the fixed texts.
  plainText(o.X, y, shortText(d.Section + "   /   " + d.Date, 450), navy, fonts.normal);
  label(o.X, y + 30, "Doble hoja crea un lienzo continuo de doble ancho.", dark, fonts.normal);
  label(o.X, y + 50, "Ancho máximo por página original   2048 px.", dark, fonts.normal);
  label(o.X, y + 70, "El color activo define el tono de la cinta.", dark, fonts.normal);
}

void coversDialog() {
  const Pt o = dialogBox("Tapas", 562, 398);
  Doc cover;
  // Only the ratio matters: pictureArea() uses it to cut the letterbox off a square thumbnail.
  cover.W = 4, cover.H = 5;
  card(IRect{o.X + 15, o.Y + 10, o.X + 239, o.Y + 292}, book.jacket, true, cover);
  // Passed as a book as well, so a back cover without a picture shows the embedded art too.
  card(IRect{o.X + 286, o.Y + 10, o.X + 510, o.Y + 292}, book.back, true, cover);
  label(o.X + 15, o.Y + 310, "Portada", dark, fonts.normal);
  label(o.X + 286, o.Y + 310, "Contraportada", dark, fonts.normal);
}

void calendarDialog() {
  const Pt o = dialogBox("Calendario", 468, 412);
  const std::vector<int64_t> order = calendarOrder(book.pages, kit.popup == "starred");
  const int64_t n = int64_t(order.size());
  if (browse.calStart >= n) browse.calStart = 0;
  for (int r = 0; r < kCalendarRows && browse.calStart + r < n; r++) {
    const int64_t i = order[size_t(browse.calStart + r)];
    const Doc& d = book.pages[size_t(i)];
    char num[16];
    std::snprintf(num, sizeof num, "%02lld", (long long)(i + 1));
    const std::string text = shortText(std::string(num) + "   " + d.Date + "   " + shownName(d.Title) + "   " + d.Section, 425);
    // The row shows user text, so it is drawn untranslated over an unlabelled button.
    btn(o.X, o.Y + 27 * r, 440, "", i == book.page, [i] {
      if (i >= int64_t(book.pages.size())) return;  // a page gone since the frame was drawn
      kit.popup.clear();
      if (i != book.page) turnTo(i);
    });
    plainText(o.X + 7, o.Y + 27 * r + 5, text, dark, fonts.normal);
  }
  btn(o.X, o.Y + 319, 60, "<<", false, [] { browse.calStart = std::max<int64_t>(browse.calStart - kCalendarRows, 0); });
  btn(o.X + 64, o.Y + 319, 60, ">>", false, [n] {
    if (browse.calStart + kCalendarRows < n) browse.calStart += kCalendarRows;
  });
}

}  // namespace

bool bookDialog() {
  const std::string& id = kit.popup;
  // The calendar popups share one dialog, which reads the popup's name again to choose its list.
  if (id == "craft") craftDialog();
  else if (id == "covers") coversDialog();
  else if (id == "calendar" || id == "starred") calendarDialog();
  else return false;
  return true;
}

}  // namespace tarn
