// The popup routing, the generic popup frame and the text prompt.
#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "engine/compose.h"
#include "engine/engine_state.h"
#include "project/history.h"
#include "project/pages.h"
#include "tools/fill.h"
#include "ui/book_ui.h"
#include "ui/tool_ui.h"
#include "ui/commands.h"
#include "ui/kit.h"
#include "ui/locale.h"
#include "ui/menus.h"
#include "ui/own_names.h"
#include "ui/pixel_ui.h"
#include "ui/process_dialogs.h"
#include "ui/studio.h"
#include "ui/studio_sets.h"
#include "engine/utf8.h"

namespace tarn {

namespace {

std::string trimmed(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r\n\f\v");
  if (a == std::string::npos) return {};
  size_t b = s.find_last_not_of(" \t\r\n\f\v");
  return s.substr(a, b - a + 1);
}

int half(int v) { return v >= 0 ? v / 2 : -((1 - v) / 2); }  // floor

struct Frame {
  int x, y, w, h;
  std::string title;
};

Frame frameOf(const std::string& id) {
  const int cx = half(kit.sw), cy = half(kit.sh);
  if (id == "index") return {cx - 306, cy - 211, 612, 423, "Cuaderno   /   " + shortText(shownName(book.bookName), 390)};
  Frame f{cx - 200, cy - 116, 400, 232, id};
  if (menus.prompt.submit) f.h = 119;
  else if (id == "paper") f = {f.x, f.y, 400, 122, "Papel de la hoja"};
  else if (id == "settings") f.title = "Grabación   /   GIF del proceso";
  else if (id == "adjust") f.title = "Trazo y relleno";
  return f;
}

// The entry cut from the front until it fits the field, with the caret.
void promptField(const Frame& f) {
  bevel(f.x + 12, f.y + 32, 375, 25, white, true);
  std::u32string rs = runes(menus.prompt.entry);
  std::string shown = menus.prompt.entry;
  Face* face = &faceFor(shown, fonts.normal);
  while (!rs.empty() && textWidth(*face, shown) > 355) {
    rs.erase(rs.begin());
    shown = utf8(rs);
    face = &faceFor(shown, fonts.normal);
  }
  shown += "|";
  drawText(kit.screen, *face, f.x + 18, f.y + 37 + 11, shown, navy);
  btn(f.x + 202, f.y + f.h - 36, 90, "Aceptar", true, [] { accept(); });  // the default button
}

// The page's paper type: one button per paper, the current one on.
void paperChoice(int x, int y) {
  for (int i = 0; i < 5; i++)
    btn(x + 75 * i, y, 74, papers[i], engine.doc.PaperType == i, [i] {
      checkpoint();
      engine.doc.PaperType = i;
      kit.popup.clear();
    });
}

// The stabiliser of the pen and the bucket's settings.
void strokeAndFill(const Frame& f) {
  const int x = f.x + 12;
  slider(x, f.y + 32, 300, "Estabilizador %", engine.smooth, 0, 95);
  chk(x, f.y + 56, 300, "Ajustar suavizado según velocidad", engine.adaptive);
  slider(x, f.y + 80, 300, "Expandir relleno (px)", fillSettings.expand, 0, 6);
  slider(x, f.y + 104, 300, "Tolerancia del cubo", fillSettings.tol, 0, 150);
  chk(x, f.y + 129, 300, "Leer capas visibles", fillSettings.sampleAll);
  slider(x, f.y + 154, 300, "Cerrar huecos (px)", fillSettings.cutGap, 0, 4);
}

void genericFrame() {
  const std::string id = kit.popup;
  const Frame f = frameOf(id);
  rect(f.x + 3, f.y + 3, f.w, f.h, dark);
  bevel(f.x, f.y, f.w, f.h, face, false);
  grad(f.x + 3, f.y + 3, f.w - 6, f.title);
  btn(f.x + f.w - 101, f.y + f.h - 36, 88, "Cerrar", false, [] { closePopup(); });
  if (menus.prompt.submit) promptField(f);
  else if (id == "paper") paperChoice(f.x + 12, f.y + 32);
  else if (id == "index") pageGrid(f.x, f.y);
  else if (id == "adjust") strokeAndFill(f);
  else if (id == "settings") recordingSettings(f.x, f.y);
}

}  // namespace

void edit(const std::string& text, const std::string& title, std::function<void(const std::string&)> f) {
  kit.popup = title;
  // The field starts from the stored text: what a person typed is theirs.
  menus.prompt.entry = text;
  menus.prompt.stored = text;
  menus.prompt.name = false;
  menus.prompt.submit = std::move(f);
  menus.prompt.replace = true;
}

void editName(const std::string& text, const std::string& title, std::function<void(const std::string&)> f) {
  edit(text, title, std::move(f));
  // A name the program gave is offered as the interface shows it.
  menus.prompt.entry = shownName(text);
  menus.prompt.name = true;
}

void accept() {
  auto f = std::move(menus.prompt.submit);
  menus.prompt.submit = nullptr;
  kit.popup.clear();
  if (!f) return;
  std::string text = trimmed(menus.prompt.entry);
  // The program's own name accepted unchanged stays in its stored form.
  if (menus.prompt.name) text = storedName(menus.prompt.stored, text);
  f(text);
  engine.dirty = true;
}

void closePopup() {
  kit.popup.clear();
  menus.prompt.submit = nullptr;
}

void popupUI() {
  beginModal();
  hit(0, 0, kit.sw, kit.sh, [] {});
  const std::string& id = kit.popup;
  if (!menus.prompt.submit) {
    // The studio's dialogs first, then the editing tools' own popups.
    if (studioDialog() || studioSetDialog()) return;
    if (bookPopup()) return;
    if (id == "fusion") return fusionUI();
    if (id == "folders") return foldersUI();
    if (id == "select") return selectionUI();
    if (id == "place") return collageUI();
    if (id == "warp") return transformUI();
  }
  // Every other popup, and those whose dialogs are still to come, in the generic frame.
  genericFrame();
}

}  // namespace tarn
