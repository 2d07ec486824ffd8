// The frame layout of the main screen: desk and canvas, menu bar and
// toolbar, panels, bottom buttons and boxes, status line, and the modal
// layers on top (menu, popup, new-project form, replay bar).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/compose.h"
#include "engine/dab.h"
#include "engine/engine_state.h"
#include "engine/process_replay.h"
#include "engine/history_state.h"
#include "engine/raster.h"
#include "engine/sample.h"
#include "project/history.h"
#include "project/pages.h"
#include "ui/tool_ui.h"
#include "ui/book_ui.h"
#include "ui/commands.h"
#include "ui/kit.h"
#include "ui/locale.h"
#include "ui/menus.h"
#include "ui/new_project.h"
#include "ui/screen.h"
#include "ui/screen_state.h"
#include "ui/own_names.h"

namespace tarn {

namespace {

int floorDiv(int a, int b) { return a >= 0 ? a / b : -((b - 1 - a) / b); }

// The desk around the view rectangle r (the view itself is drawn over its own area).
void deskAround(IRect r) {
  const int sw = kit.sw, sh = kit.sh;
  IRect v{std::clamp(r.x0, 0, sw), std::clamp(r.y0, 0, sh), std::clamp(r.x1, 0, sw), std::clamp(r.y1, 0, sh)};
  if (v.emptyRect()) return rect(0, 0, sw, sh, desk);
  rect(0, 0, sw, v.y0, desk);
  rect(0, v.y1, sw, sh - v.y1, desk);
  rect(0, v.y0, v.x0, v.dy(), desk);
  rect(v.x1, v.y0, sw - v.x1, v.dy(), desk);
}

void canvas() {
  const ViewSize v = sizeView();
  screen.scale = screen.zoom != 0 ? screen.zoom : fitScale(v, kit.sw, kit.sh, screen.hide);
  const int w = std::max(int(std::floor(v.w * screen.scale)), 1);
  const int h = std::max(int(std::floor(v.h * screen.scale)), 1);
  const int left = screen.panX + floorDiv(kit.sw - w, 2);
  const int top = screen.panY + floorDiv(kit.sh - h, 2) + 14;
  screen.origin = {left, top};
  deskAround({left, top, left + w, top + h});
  // The shadow (left + 3, top + 3, w, h) and the frame (left - 1, top - 1,
  // w + 2, h + 2), both dark, drawn where the view does not cover them.
  rect(left - 1, top - 1, w + 2, 1, dark);
  rect(left - 1, top + h, w + 2, 1, dark);
  rect(left - 1, top, 1, h, dark);
  rect(left + w, top, 1, h, dark);
  rect(left + w + 1, top + 3, 2, h, dark);
  rect(left + 3, top + h + 1, w, 2, dark);
  const Doc& d = engine.doc;
  if (screen.composite.w != int(d.W) || screen.composite.h != int(d.H)) screen.composite = Image(int(d.W), int(d.H));
  // The view and what lies over the drawing (rulers, grid, guides) are the
  // canvas, under every widget: layer -1 for the layout checks.
  kit.layer = -1;
  drawView({left, top, left + w, top + h});
  drawOverlays();
  kit.layer = 0;
}

void menuTitles() {
  for (int i = 0; i < int(menus.menus.size()); i++) {
    const bool open = screen.menu == i;
    if (open) rect(63 * i + 3, 0, 63, 20, navy);
    label(63 * i + 7, 3, menus.menus[size_t(i)], open ? white : dark, fonts.normal);
    hit(63 * i + 3, 0, 63, 20, [i] { screen.menu = i; });
  }
}

void topBar() {
  rect(0, 0, kit.sw, 51, face);
  rect(0, 20, kit.sw, 1, white);
  rect(0, 49, kit.sw, 1, shade);
  menuTitles();
  if (kit.sw > 1040) {
    char t[96];
    std::snprintf(t, sizeof t, "Tarn Paint 0.6    |    %d × %d px    %d%%", int(engine.doc.W), int(engine.doc.H),
                  int(std::floor(100 * screen.scale)));
    label(kit.sw - 236, 3, t, navy, fonts.normal);
  }
}

struct Tool {
  const char* label;
  const char* cmd;
  int gap;  // extra pixels after the button: the group gaps
};

constexpr Tool kToolbar[] = {
    {"Nuevo", "new", 0},    {"Abrir", "open", 0},  {"Guardar", "tarn", 6}, {"Deshacer", "undo", 0},
    {"Rehacer", "redo", 6}, {" - ", "minus", 0},   {" + ", "plus", 0},     {"Ajustar", "fit", 0},
    {"Paneles", "reset", 6}, {"PNG", "png", 0},    {"GIF", "gif", 0},      {"Proceso", "play", 0},
};

void commandButton(int x, int y, int w, const char* text, const char* id, bool on = false) {
  btn(x, y, w, text, on, [id] { action(id); });
}

void toolbar() {
  int x = 4;
  for (const Tool& t : kToolbar) {
    // The width comes from the Spanish label in every language.
    const int w = textWidth(fonts.normal, t.label) + 20;
    commandButton(x, 24, w, t.label, t.cmd);
    x += w + 2 + t.gap;
  }
  if (x + 248 >= kit.sw) return;
  commandButton(x, 24, 46, "<", "prev");
  char pages[64];
  std::snprintf(pages, sizeof pages, "Hojas   %d / %d", int(book.page + 1), int(std::max<size_t>(book.pages.size(), 1)));
  btn(x + 47, 24, 139, pages, false, [] { action("fan"); });
  commandButton(x + 187, 24, 52, "+ hoja", "nextpage");
}

void bottomButtons() {
  const int sw = kit.sw;
  commandButton(6, 644, 105, "Papelería", "station", engine.customPen);
  commandButton(112, 644, 104, "Seleccionar", "select", bool(engine.selection.sel));
  commandButton(6, 668, 105, "Texto", "type");
  commandButton(112, 668, 104, "Ajustes", "prefs");
  commandButton(sw - 220, 644, 106, "Carpetas", "folders");
  commandButton(sw - 112, 644, 106, "Proyectos", "tabs");
}

// The preview stroke of the current brush, kept while its settings stay.
const Image& brushPreview() {
  const PreviewKey key{engine.tool, engine.size, engine.mode, engine.rough, engine.wig, engine.frame,
                       engine.erase, engine.customPen, engine.colors[size_t(engine.ink)], engine.customPen ? engine.nib : Nib{}};
  if (screen.preview.w == 0 || !(key == screen.previewKey)) {
    screen.preview = samplePreview();
    screen.previewKey = key;
  }
  return screen.preview;
}

void sampleBox() {
  bevel(6, 562, 210, 73, face, false);
  const std::string tool = engine.customPen ? shownName(toolName()) : tr(toolName());
  nameBar(9, 565, 204, twoPartTitle(tr("Muestra"), tool, tool, 197));
  rect(kSampleX, kSampleY, kSampleW, kSampleH, engine.doc.Paper);
  // Laid over the paper like the engine's own sample box.
  const Image& pv = brushPreview();
  Image region(pv.w, pv.h);
  for (int y = 0; y < pv.h && kSampleY + y < kit.screen.h; y++) {
    const int n = std::min(pv.w, kit.screen.w - kSampleX);
    if (n > 0) std::memcpy(region.row(y), kit.screen.at(kSampleX, kSampleY + y), size_t(n) * 4);
  }
  over(region, pv);
  copyOnto(kit.screen, region, kSampleX, kSampleY);
}

void bookBox() {
  const int sw = kit.sw;
  const Doc& d = engine.doc;
  bevel(sw - 220, 558, 214, 77, face, false);
  grad(sw - 217, 561, 208, tr("Cuaderno") + "   /   " + shortText(shownName(book.bookName), 110));
  plainText(sw - 211, 585, shortText(shownName(d.Title) + "   " + d.Date, 192), navy, fonts.normal);
  commandButton(sw - 212, 604, 54, "<", "prev");
  commandButton(sw - 157, 604, 88, "Ver hojas", "fan");
  commandButton(sw - 68, 604, 54, ">", "forward");
}

void openMenu() {
  beginModal();
  hit(0, 0, kit.sw, kit.sh, [] { screen.menu = -1; });
  const int m = screen.menu;
  if (m >= int(menus.menus.size())) return;
  const int n = int(menus.guides[size_t(m)].size());
  const int x = std::min(63 * m + 3, kit.sw - 201);
  bevel(x, 19, 198, 23 * n + 6, face, false);
  for (int k = 0; k < n; k++) {
    label(x + 9, 23 * k + 26, entryLabel(m, k), dark, fonts.normal);
    std::string id = menus.cmds[size_t(m)][size_t(k)];
    hit(x + 3, 23 * k + 22, 192, 23, [id] {
      screen.menu = -1;
      action(id);
    });
  }
}

// Editing goes on from the replayed point: the strokes after it are dropped
// (one undo brings them back). Before the first unit nothing is cut: the
// replay only ends, so the button can never empty the page by itself.
void resumeReplay() {
  const int64_t pos = replayState.pos, sub = replayState.sub;
  finishReplay();
  if (pos == 0 && sub == 0) return;
  resume(size_t(pos), size_t(sub));
}

void replayBar() {
  beginModal();
  const int sw = kit.sw;
  const int64_t n = int64_t(engine.doc.Strokes.size());
  rect(0, 0, sw, 51, face);
  const int64_t pos = replayState.pos;
  grad(0, 0, sw,
       counted("Proceso de dibujo    -    {} / {} trazo¦Proceso de dibujo    -    {} / {} trazos", n,
               {std::to_string(pos), std::to_string(n)}));
  btn(5, 23, 135, "Detener    Esc", false, [] { finishReplay(); });
  btn(144, 23, 145, "Retomar desde aquí", false, [] { resumeReplay(); });
  bevel(298, 25, sw - 310, 18, white, true);
  rect(301, 28, int(int64_t(sw - 316) * std::clamp<int64_t>(pos, 0, n) / std::max<int64_t>(1, n)), 12, navy);
}

}  // namespace

void statusLine() {
  const int sw = kit.sw, sh = kit.sh, q = floorDiv(sw, 4);
  rect(0, sh - 23, sw, 23, face);
  std::string fields[4];
  fields[0] = statusText();
  fields[1] = (engine.customPen ? shownName(toolName()) : tr(toolName())) + "     " + std::to_string(engine.size) + " px";
  const int64_t l = engine.layer;
  fields[2] = l >= 0 && l < kSlots ? shownName(engine.doc.Names[size_t(l)]) : std::string();
  fields[3] = tr("Presión   " + std::to_string(engine.pressure) + "%");
  for (int j = 0; j < 4; j++) {
    const int x = floorDiv(j * sw, 4);
    bevel(x + 3, sh - 21, q - 4, 19, face, true);
    if (j == 0 && screen.rebuilding >= 0) rect(x + 5, sh - 19, int((q - 8) * std::min(1.0, screen.rebuilding)), 15, lilac);
    // Cut in the face it is drawn with, so that Japanese stays inside its field too.
    plainText(x + 9, sh - 19, fitText(shortText(fields[j], q - 16), q - 16), dark, fonts.normal);
  }
}


std::string toolName() {
  if (engine.customPen) return engine.nib.Name;
  return engine.tool >= 0 && engine.tool < 25 ? tools[engine.tool].name : "";
}

std::string statusText() {
  if (hist.trial) return tr("ENSAYO   /   Edición");
  std::string s = tr(engine.message);
  const std::string& mode = engine.selection.pickMode;
  if (!mode.empty()) s = mode + " · " + s;
  if (engine.customPen) s = shownName(engine.nib.Name);
  const int64_t fx = engine.doc.Fx;
  if (fx > 0 && fx < 11) s = tr(fxNames[fx]) + "   /   " + s;
  return s;
}

void plainText(int x, int y, std::string_view text, RGBA c, Face& f) {
  drawText(kit.screen, faceFor(text, f), x, y + 11, text, c);
}

void renderUI() {
  if (kit.sw < 1 || kit.sh < 1) return;
  beginLayout();
  if (screen.intro) return drawIntro();
  // The book browser and the shelf cover the whole window, the new-project
  // form included (the shelf opened from the form returns to it): nothing
  // under them is drawn.
  if (fullWindowView()) return popupUI();
  canvas();
  topBar();
  toolbar();
  if (!screen.hide) {
    // Indices, not references: a press on a title moves its panel to the end.
    for (int i = 0; i < int(screen.panels.size()); i++)
      if (!(screen.panels[size_t(i)].Code == 4 && screen.noCat)) panel(i);
    if (kit.sh > 723) bottomButtons();
    if (kit.sh > 664) {
      sampleBox();
      bookBox();
    }
  }
  statusLine();
  if (screen.menu >= 0) openMenu();
  if (!kit.popup.empty()) popupUI();
  if (form.open) {
    beginModal();
    dialogNew();
  }
  if (engine.replay) replayBar();
}

}  // namespace tarn
