// The five floating panels: tools, colour and paper, layers, animation and
// the mascot. Each is a raised box with a title bar that drags it.
#include <algorithm>
#include <cstdio>
#include <string>

#include "engine/clock.h"
#include "engine/compose.h"
#include "engine/dab.h"
#include "engine/engine_state.h"
#include "engine/raster.h"
#include "project/history.h"
#include "project/pages.h"
#include "tools/fill.h"
#include "tools/layers.h"
#include "ui/assets.h"
#include "ui/kit.h"
#include "ui/locale.h"
#include "ui/menus.h"
#include "ui/screen.h"
#include "ui/screen_state.h"
#include "ui/own_names.h"

namespace tarn {

namespace {

// Draws one floating panel per call of panel, which paints the frame, registers the drag area and
// picks the body by the panel's Code. The bodies place their widgets from an inner origin and read
// the engine, screen and menu state afresh on each draw, so nothing is stored here in between. A
// press either changes that state in its callback or sends a command id through action.
constexpr RGBA kClosedEye{35, 25, 53, 255};

// The callback keeps only the pointer, so id must outlive the draw; the callers pass string
// literals.
void run(int x, int y, int w, const std::string& text, const char* id, bool on = false) {
  btn(x, y, w, text, on, [id] { action(id); });
}

// The panel's title as shown: translated, a brush's name as the person gave it.
std::string caption(const Panel& p) {
  if (p.Code == 2) {
    char t[64];
    std::snprintf(t, sizeof t, "Capas   [%d / %d]", int(engine.doc.Count), maxLayers());
    return tr(t);
  }
  if (p.Code == 0) {
    if (engine.customPen) return shortText(shownName(engine.nib.Name), 164);
    // The tool keeps its Spanish name; the bar leaves room for the panel's mark.
    // Alone, the tool's name is shown in the language like everywhere else.
    return twoPartTitle(tr(p.Title), toolName(), tr(toolName()), p.W - 33);
  }
  return tr(p.Title);
}

void toolsPanel(int x, int y, int q) {
  for (int k = 0; k < 10; k++) {
    const int bx = x + 98 * (k % 2), by = y + 23 * (k / 2);
    btn(bx, by, 96, std::string("     ") + tools[k].name, k == engine.tool, [k] { selectTool(k); });
    // Drawn after the button so that the icon lies on top of it; the leading spaces of the label
    // leave its room.
    icon(bx + 6, by + 5, k);
  }
  static constexpr const char* kModes[] = {"Suave", "2 px", "1 px"};
  for (int j = 0; j < 3; j++) btn(x + 65 * j, y + 119, 64, kModes[j], engine.mode == j, [j] { engine.mode = j; });
  slider(x, y + 148, q, "Grosor", engine.size, 1, 80);
  slider(x, y + 169, q, "Aspereza", engine.rough, 0, 12);
  slider(x, y + 190, q, "Temblor", engine.wig, 0, 12);
  chk(x, y + 214, 92, "Presión", engine.press);
  chk(x + 95, y + 214, 98, "Fijar alfa", engine.lock);
  slider(x, y + 236, q, "Sensib. %", engine.sensitivity, 30, 200);
  slider(x, y + 257, q, "Mínimo %", engine.minP, 0, 100);
  if (engine.tool == 7) {
    slider(x, y + 278, q, "Tolerancia", fillSettings.tol, 0, 150);
  } else {
    btn(x, y + 272, 104, "Más pinceles...", false, [] { screen.menu = 4; });
    run(x + 106, y + 272, 87, "Ajustar...", "adjust");
  }
}

void colourPanel(int x, int y, int q) {
  for (int l = 0; l < 20; l++) {
    // Five columns by four rows: l = 13 is column 3, row 2, so its swatch starts at x + 117, y +
    // 36.
    const int sx = x + 39 * (l % 5), sy = y + 18 * (l / 5);
    bevel(sx, sy, 38, 18, engine.colors[size_t(l)], l == engine.ink);
    if (l == engine.ink) {
      rect(sx + 4, sy + 4, 8, 8, white);
      rect(sx + 5, sy + 5, 6, 6, dark);
    }
    hit(sx, sy, 38, 18, [l] {
      engine.ink = l;
      // Picking a colour while tool 6 or 8 is active also switches to tool 0; other tools stay
      // selected.
      if (engine.tool == 6 || engine.tool == 8) selectTool(0);
    });
  }
  run(x, y + 75, 60, "RGB...", "rgb");
  btn(x + 62, y + 75, 132, "Usar como papel", false, [] {
    checkpoint();
    engine.doc.Paper = engine.colors[size_t(engine.ink)];
  });
  chk(x, y + 107, q, "Cubo: leer capas visibles", fillSettings.sampleAll);
}

// The layer's image for the shown frame, nearest-neighbour over a white box.
void thumbnail(int64_t slot, int x, int y) {
  rect(x, y, 21, 18, white);
  const auto& frames = engine.layers[size_t(slot)];
  // A frame without an image of its own shows the one of frame 0.
  const Image* im = frames[size_t(engine.frame)] ? frames[size_t(engine.frame)].get() : frames[0].get();
  if (!im || im->w <= 0 || im->h <= 0) return;
  constexpr int w = 19, h = 16;
  for (int j = 0; j < h; j++) {
    // Samples at the centre of each target pixel. For an image 1350 high, j = 0 reads row 42 and j
    // = 15 reads row 1307, so the index stays below the height.
    const int sy = int((2 * j + 1) * int64_t(im->h) / (2 * h));
    for (int i = 0; i < w; i++) {
      const int sx = int((2 * i + 1) * int64_t(im->w) / (2 * w));
      const int px = x + 1 + i, py = y + 1 + j;
      // A panel can lie partly outside the screen, so each pixel is tested before it is written.
      if (px < 0 || py < 0 || px >= kit.screen.w || py >= kit.screen.h) continue;
      const uint8_t* s = im->at(sx, sy);
      uint8_t* d = kit.screen.at(px, py);
      const int ia = 255 - s[3];
      // The source is added unscaled, which takes its colour as already multiplied by alpha;
      // adding 127 rounds the division. With s[c] = 64, alpha 128 and 255 below, the result is 64
      // + 127 = 191.
      for (int c = 0; c < 4; c++) d[c] = uint8_t(s[c] + (d[c] * ia + 127) / 255);
    }
  }
}

// The name with its marks: each new mark goes in front, the group before all.
std::string layerTitle(int64_t l) {
  const Doc& d = engine.doc;
  std::string s = shownName(d.Names[size_t(l)]);
  if (d.Clip[size_t(l)]) s = "> " + s;
  if (d.Protect[size_t(l)]) s = "# " + s;
  if (d.Still[size_t(l)]) s = "= " + s;
  if (d.Skip[size_t(l)]) s = "! " + s;
  if (!d.Group[size_t(l)].empty()) s = d.Group[size_t(l)] + "/" + s;
  return s;
}

void layersPanel(int x, int y, int q, int W) {
  Doc& d = engine.doc;
  const int count = int(std::clamp<int64_t>(d.Count, 0, kSlots));
  bevel(x, y, q, 104, white, true);
  layerList.scroll = std::clamp(layerList.scroll, 0, std::max(count - 5, 0));
  for (int l = 0; l < std::min(5, count); l++) {
    const int pos = count - layerList.scroll - l - 1;
    const int64_t slot = d.Order[size_t(pos)];
    if (slot < 0 || slot >= kSlots) continue;
    const int y1 = y + 20 * l;
    const bool current = slot == engine.layer;
    if (current) rect(x + 25, y1 + 2, W - 63, 20, navy);
    const RGBA ink = current ? white : dark;
    thumbnail(slot, x + 27, y1 + 3);
    plainText(x + 51, y1 + 5, shortText(layerTitle(slot), 81), ink, fonts.normal);
    plainText(x + W - 77, y1 + 5, std::to_string(d.Opacity[size_t(slot)]) + "%", ink, fonts.normal);
    bevel(x + 4, y1 + 5, 15, 14, face, false);
    if (!d.Hidden[size_t(slot)]) rect(x + 8, y1 + 9, 7, 6, navy);
    // The row may meet a press after its layer has left the stack (an undo
    // before the next frame): then it does nothing.
    hit(x + 2, y1 + 2, 22, 20, [slot] {
      if (!inStack(engine.doc, slot)) return;
      checkpoint();
      engine.doc.Hidden[size_t(slot)] = !engine.doc.Hidden[size_t(slot)];
    });
    hit(x + 25, y1 + 2, W - 63, 20, [slot] { selectLayer(slot); });
  }
  btn(x + W - 37, y + 2, 19, "^", false, [] { layerList.scroll--; });
  btn(x + W - 37, y + 79, 19, "v", false, [] { layerList.scroll++; });
  static constexpr const char* kLabels[] = {"Nueva", "Borrar", "Subir", "Bajar"};
  static constexpr const char* kOps[] = {"add", "del", "up", "dn"};
  for (int i = 0; i < 2; i++) run(x + 50 * i, y + 108, 48, kLabels[i], kOps[i]);
  for (int i = 2; i < 4; i++) {
    const char* op = kOps[i];
    btn(x + 50 * i, y + 108, 48, kLabels[i], false, [op] { manage(op); });
  }
  const bool slotOk = engine.layer >= 0 && engine.layer < kSlots;
  const int64_t mix = slotOk ? std::clamp<int64_t>(d.Mix[size_t(engine.layer)], 0, 12) : 0;
  run(x, y + 133, 105, std::string(modes[mix].label) + "...", "fusion");
  if (slotOk) slider(x, y + 136, q, "", d.Opacity[size_t(engine.layer)], 0, 100);
  run(x, y + 158, 102, "Imagen...", "base");
  btn(x + 104, y + 158, 94, "Quitar base", false, [] {
    if (!engine.base && engine.doc.Base.empty()) return;
    checkpoint();
    engine.base = nullptr;
    engine.doc.Base = Bytes();
  });
  slider(x, y + 188, q, "Base %", d.BaseOpacity, 0, 100);
}

void animationPanel(int x, int y, int q) {
  btn(x, y, 64, screen.playing ? "Pausa" : "Animar", false, [] { screen.playing = !screen.playing; });
  for (int l = 0; l < 4; l++)
    btn(x + 67 + 33 * l, y, 31, std::to_string(l + 1), engine.frame == l, [l] {
      // Playback stops first, otherwise it could move on from the frame just chosen.
      screen.playing = false;
      engine.frame = l;
    });
  slider(x, y + 29, q, "Pausa x10ms", engine.doc.Delay, 5, 40);
  run(x, y + 52, 125, "Ver proceso", "play");
  // The press steps through 1, 2, 3, 4 and back to 1, since 4 % 4 + 1 = 1.
  btn(x + 127, y + 52, 70, std::to_string(menus.process.speed) + "x", false,
      [] { menus.process.speed = menus.process.speed % 4 + 1; });
  run(x, y + 82, 112, "GIF proceso...", "process");
  run(x + 114, y + 82, 84, "Opciones", "settings");
}

// The sprite scaled nearest-neighbour into the box, replacing the pixels.
void sprite(int x, int y) {
  const Image& m = mascot();
  if (m.w > 0 && m.h > 0) scaleNearest(kit.screen, m, {x, y, x + 55, y + 54});
}

void mascotPanel(int x, int y) {
  bevel(x, y, 59, 58, white, true);
  sprite(x + 2, y + 2);
  hit(x, y, 59, 58, [] { screen.pet = !screen.pet; });
  const int64_t now = nowMs();
  const bool asleep = now - screen.lastInput >= 60000;
  const bool blink = !asleep && (now / 1000) % 60 % 9 == 0;
  if (asleep || blink)
    for (int ex : {x + 11, x + 37}) {
      rect(ex, y + 21, 11, 9, kClosedEye);
      rect(ex + 2, y + 25, 7, 1, yellow);
    }
  const Doc& d = engine.doc;
  const int strokes = int(d.Strokes.size());
  std::string speech = "Miau.";
  if (asleep) speech = "Zzz...";
  else if (!blink && engine.dirty && strokes > 0 && strokes % 47 == 0) speech = "¿Otro ojo?";
  if (screen.pet) {
    speech = "Mrrrp!  <3";
    rect(x + 6, y + 5, 3, 3, hot);
    rect(x + 11, y + 5, 3, 3, hot);
    rect(x + 8, y + 7, 4, 4, hot);
  }
  label(x + 67, y + 5, speech, navy, fonts.bold);
  rect(x + 45, y + 44, 10, 10, engine.colors[size_t(engine.ink)]);
  plainText(x + 67, y + 24, tr(counted("{} trazo¦{} trazos", strokes)), dark, fonts.normal);
  char t[96];
  std::snprintf(t, sizeof t, "%02d:%02d   /   %s %d", int(d.Seconds / 60), int(d.Seconds % 60), tr("Hoja").c_str(),
                int(book.page + 1));
  plainText(x + 67, y + 40, t, navy, fonts.normal);
}

}  // namespace

void panel(int i) {
  const Panel& p = screen.panels[size_t(i)];
  const int X = p.X, Y = p.Y, W = p.W, H = p.H;
  rect(X + 2, Y + 2, W, H, panelShadow);
  bevel(X, Y, W, H, face, false);
  nameBar(X + 3, Y + 3, W - 6, caption(p));
  for (int l = 0; l < 3; l++) rect(X + W - 23, Y + 8 + 4 * l, 14, 1, white);
  hit(X, Y, W, H, [] {});
  hit(X, Y, W, 22, [i] {
    auto& ps = screen.panels;
    if (i >= int(ps.size())) return;
    Panel moved = ps[size_t(i)];
    kit.grab = {kit.cursor.X - moved.X, kit.cursor.Y - moved.Y};
    ps.erase(ps.begin() + i);
    ps.push_back(moved);
    kit.drag = int(ps.size()) - 1;
  });
  const int x = X + 8, y = Y + 27, q = W - 16;
  switch (p.Code) {
    case 0: toolsPanel(x, y, q); break;
    case 1: colourPanel(x, y, q); break;
    case 2: layersPanel(x, y, q, W); break;
    case 3: animationPanel(x, y, q); break;
    case 4: mascotPanel(x, y); break;
    default: break;
  }
}

}  // namespace tarn
