// The editing tools' face: their command ids, popups and canvas overlays,
// drawn with the widget kit during layout.
#include "ui/tool_ui.h"

#include <algorithm>
#include <cstdlib>

#include "engine/compose.h"
#include "engine/engine_state.h"
#include "tools/fill.h"
#include "tools/layers.h"
#include "tools/selection.h"
#include "ui/kit.h"
#include "ui/locale.h"
#include "ui/screen.h"
#include "ui/screen_state.h"
#include "ui/studio.h"
#include "ui/own_names.h"

namespace tarn {

namespace {

const Doc& doc() { return engine.doc; }
// The signed layer index as a subscript for the per-layer arrays (Names, Group, Mix, Mask and so
// on); engine.layer must be a valid layer number whenever this is used.
size_t cur() { return size_t(engine.layer); }

}  // namespace

bool layerCommand(const std::string& id) {
  if (id == "add" || id == "del" || id == "up" || id == "dn") {
    manage(id);
  } else if (id == "merge") {
    alphaMerge();
  } else if (id == "duplicate" || id == "carbon") {
    duplicateLayer(id == "carbon");
  } else if (id == "fusion") {
    kit.popup = "fusion";
  } else if (id == "folders") {
    layerList.folderStart = 0;
    kit.popup = "folders";
  } else if (id == "rename") {
    editName(doc().Names[cur()], "Nombre de capa", renameLayer);
  } else if (id == "group") {
    edit(doc().Group[cur()], "Grupo de capas", setGroup);
  } else if (id == "still") {
    toggleStill();
  } else if (id == "skip") {
    toggleSkip();
  } else if (id == "wiglayer") {
    wiggleLayer();
  } else if (id == "tint") {
    tintLayer();
  } else if (id == "empty") {
    emptyLayer();
  } else if (id == "under") {
    selectUnder();
  } else if (id == "toggleGroup") {
    toggleGroup();
  } else if (id == "blink") {
    toggleBlink();
  } else if (id == "lastink" || id == "lastsize") {
    lastStroke(id == "lastink");
  } else {
    return false;
  }
  return true;
}

// The ids are tried in steps: view toggles, the selection popup, the fill ids, then the list
// below. Each step returns at once when it matches, so only ids from the list reach the code that
// closes the popup.
bool selectionCommand(const std::string& id) {
  if (id == "grid") {
    overlays.grid = !overlays.grid;
    return true;
  }
  if (id == "rule") {
    overlays.rule = !overlays.rule;
    return true;
  }
  if (id == "select") {
    kit.popup = "select";
    return true;
  }
  if (fillCommand(id)) return true;
  static const char* const ids[] = {"rect", "free", "magic", "all", "invert", "none",
                                    "mask", "conceal", "reveal", "frommask", "nomask"};
  // This test comes before the popup is cleared, so an id that belongs to another handler returns
  // false and leaves the open popup alone. The last branch below passes whatever is left in the
  // list ("mask", "conceal", "reveal", "nomask") to setMask, so a new id added to the list needs
  // its own branch unless setMask should take it.
  if (std::find_if(std::begin(ids), std::end(ids), [&](const char* s) { return id == s; }) == std::end(ids))
    return false;
  kit.popup.clear();
  if (id == "rect" || id == "free" || id == "magic") armPick(id);
  else if (id == "all") selectAll();
  else if (id == "invert") invertSelection();
  else if (id == "none") deselect();
  else if (id == "frommask") fromMask();
  else setMask(id);
  return true;
}

void fusionUI() {
  const Doc& d = doc();
  const int cx = kit.sw / 2, cy = kit.sh / 2;
  bevel(cx - 202, cy - 147, 404, 294, face, false);
  grad(cx - 199, cy - 144, 398, "Capa    /    " + shortText(shownName(d.Names[cur()]), 235));
  for (int i = 0; i < 13; i++)
    btn(cx - 191 + (i % 3) * 128, cy - 113 + i / 3 * 26, 127, modes[i].label, d.Mix[cur()] == i,
        [i] { setBlendMode(i); });
  slider(cx - 187, cy + 22, 365, "Opacidad %", engine.doc.Opacity[cur()], int64_t(0), int64_t(100));
  // The boxes show the flags; their presses go through the layer operations
  // (checkpoint, and the clip refusal on the bottom layer), whose hits are
  // registered last over the boxes' own.
  static bool clip, lock;
  clip = d.Clip[cur()];
  lock = d.Protect[cur()];
  chk(cx - 187, cy + 50, 176, "Recortar a la capa inferior", clip);
  hit(cx - 187, cy + 50, 176, 17, toggleClip);
  chk(cx + 10, cy + 50, 176, "Bloquear dibujo", lock);
  hit(cx + 10, cy + 50, 176, 17, toggleLock);
  label(cx - 187, cy + 77, "La vista previa cambia al elegir un modo.", navy, fonts.normal);
  btn(cx + 77, cy + 111, 111, "Listo    Enter", true, [] { kit.popup.clear(); });
}

void foldersUI() {
  const Doc& d = doc();
  Pt o = dialogBox("Carpetas de capas", 498, 408);
  const int x = o.X, y = o.Y;
  const std::vector<std::string> list = folderList();
  plainText(x, y, shortText(shownName(d.Names[cur()]) + "    /   " + d.Group[cur()], 460), dark, fonts.normal);
  btn(x, y + 28, 190, "Asignar carpeta...", false, [] {
    edit(engine.doc.Group[cur()], "Carpeta / Subcarpeta", [](const std::string& text) {
      assignFolder(text);
      kit.popup = "folders";
    });
  });
  btn(x + 196, y + 28, 158, "Sacar de carpeta", false, leaveFolder);
  label(x, y + 62, "Ejemplo   Personajes/Rostro", dark, fonts.normal);
  const int start = std::max(0, layerList.folderStart);
  const int end = std::min(start + 8, int(list.size()));
  for (int i = start; i < end; i++) {
    const int ry = y + 88 + 26 * (i - start);
    const std::string path = list[size_t(i)];
    nameButton(x, ry, 256, shortText(path, 243), path == d.Group[cur()], [path] { assignFolder(path); });  // folders are named by the person
    btn(x + 259, ry, 103, "Visibilidad", false, [path] { folderVisibility(path); });
    btn(x + 365, ry, 106, "Bloqueo", false, [path] { folderLock(path); });
  }
  btn(x, y + 311, 60, "<<", false, [] { layerList.folderStart = std::max(layerList.folderStart - 8, 0); });
  const int total = int(list.size());
  btn(x + 65, y + 311, 60, ">>", false, [total] {
    if (layerList.folderStart + 8 < total) layerList.folderStart += 8;
  });
}

// The buttons do not call the operations themselves: each sends its id through action, the same
// route other commands take. The loop bound must match the table size; 18 entries fill six rows of
// three, the last at y + 145, which leaves room for the sliders.
void selectionUI() {
  static const struct { const char* label; const char* id; } buttons[18] = {
      {"Rectángulo", "rect"},      {"Lazo", "free"},           {"Varita", "magic"},
      {"Todo", "all"},             {"Invertir", "invert"},     {"Deseleccionar", "none"},
      {"Copiar", "copy"},          {"Cortar", "cut"},          {"Pegar", "paste"},
      {"Copiar visible", "merged"}, {"Transformar", "warp"},   {"Vaciar selección", "clearSelected"},
      {"Crear máscara", "mask"},   {"Ocultar zona", "conceal"}, {"Mostrar zona", "reveal"},
      {"Cargar máscara", "frommask"}, {"Quitar máscara", "nomask"}, {"Recortar lienzo", "crop"},
  };
  Pt o = dialogBox("Selección y máscaras", 500, 440);
  const int x = o.X, y = o.Y;
  for (int i = 0; i < 18; i++) {
    const std::string id = buttons[i].id;
    btn(x + i % 3 * 158, y + i / 3 * 29, 155, buttons[i].label, false, [id] { action(id); });
  }
  slider(x, y + 185, 345, "Varita · tolerancia", fillSettings.tol, 0, 150);
  slider(x, y + 217, 345, "Texto · px", engine.textSize, 6, 192);
  btn(x, y + 250, 155, "Insertar texto", false, [] { action("type"); });
  btn(x + 158, y + 250, 155, "Editar texto", false, [] { action("editText"); });
  label(x, y + 288, "Crea una selección y dibuja dentro. Esc la quita.", navy, fonts.normal);
  label(x, y + 310, "Máscara activa", navy, fonts.normal);
  // The current layer counts as masked when its Mask entry is not empty.
  label(x + 145, y + 310, doc().Mask[cur()].empty() ? "No" : "Sí", navy, fonts.normal);
  label(x, y + 336, "Cortar, recortar y transformar convierten el contenido en píxeles.", hot, fonts.normal);
}

namespace {

// Pixels outside the screen image are dropped, so the overlay code can pass positions that lie
// beyond the window.
void dot(int x, int y, RGBA c) {
  Image& s = kit.screen;
  if (x >= 0 && y >= 0 && x < s.w && y < s.h) s.set(x, y, c);
}

// Every second pixel of the line from a to b.
void dotted(Pt a, Pt b, RGBA c) {
  // The longer axis sets the number of steps, which leaves no gaps beyond the intended ones. From
  // (0,0) to (10,4), n is 10 and step 4 lands on (4,1). The minimum of 1 avoids dividing by zero
  // when both ends are the same pixel.
  const int n = std::max({std::abs(b.X - a.X), std::abs(b.Y - a.Y), 1});
  for (int i = 0; i <= n; i += 2) dot(a.X + (b.X - a.X) * i / n, a.Y + (b.Y - a.Y) * i / n, c);
}

// Only the two ends go through the view transform. That is enough because the view keeps straight
// lines straight, and the dots stay equally dense at every zoom.
void pageLine(double x0, double y0, double x1, double y1, RGBA c) { dotted(toScreen(x0, y0), toScreen(x1, y1), c); }

void tag(Pt p, int64_t n) {
  rect(p.X, p.Y, 37, 14, face);
  label(p.X + 2, p.Y, std::to_string(n), navy, fonts.normal);
}

}  // namespace

void drawOverlays() {
  const Doc& d = doc();
  const int64_t W = d.W, H = d.H;
  // A grid size of zero or less would keep the loops from ever ending, hence the check.
  if (overlays.grid && overlays.gridSize > 0) {
    for (int64_t x = 0; x < W; x += overlays.gridSize) pageLine(double(x), 0, double(x), double(H), shade);
    for (int64_t y = 0; y < H; y += overlays.gridSize) pageLine(0, double(y), double(W), double(y), shade);
  }
  if (overlays.rule && screen.scale > 0) {
    // Steps are in page pixels, chosen so that tags stand about 62 window pixels apart across and
    // 40 down. At scale 0.5 they are 124 and 80; at scale 10 both are raised to the minimum of 10,
    // which puts tags 100 window pixels apart. The scale check above guards these divisions.
    const int64_t s = std::max<int64_t>(10, int64_t(62 / screen.scale));
    const int64_t t = std::max<int64_t>(10, int64_t(40 / screen.scale));
    for (int64_t x = 0; x < W; x += s) tag(toScreen(double(x), 0), x);
    for (int64_t y = 0; y < H; y += t) tag(toScreen(0, double(y)), y);
  }
  // The halving is done on integers, so a page 101 wide has its centre line at 50.
  const double mid = double(W / 2);
  if (d.Spread) pageLine(mid, 0, mid, double(H), shade);
  if (engine.axis) pageLine(mid, 0, mid, double(H), hot);
  for (auto [x, y] : selectionOutline()) {
    Pt s = toScreen(x, y);
    // The colour changes with bit 2 of X + Y: sums 0 to 3 give navy, 4 to 7 white, and so on. With
    // the dark pixel beside it, the outline shows on both light and dark artwork.
    dot(s.X, s.Y, (s.X + s.Y) & 4 ? white : navy);
    dot(s.X + 1, s.Y + 1, dark);
  }
  const auto& sel = engine.selection;
  // One point makes no line, so nothing is drawn until the track has two.
  if (sel.picking && sel.track.size() >= 2) {
    const auto& tr = sel.track;
    // A rectangle needs only the first and last points as opposite corners; the points between
    // them are ignored. Other modes join each point to the next.
    if (sel.pickMode == "rect") {
      auto [ax, ay] = tr.front();
      auto [bx, by] = tr.back();
      pageLine(ax, ay, bx, ay, navy);
      pageLine(bx, ay, bx, by, navy);
      pageLine(bx, by, ax, by, navy);
      pageLine(ax, by, ax, ay, navy);
    } else {
      for (size_t i = 0; i + 1 < tr.size(); i++) pageLine(tr[i].first, tr[i].second, tr[i + 1].first, tr[i + 1].second, navy);
    }
  }
}

}  // namespace tarn
