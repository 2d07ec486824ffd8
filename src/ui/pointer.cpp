// Press, motion and release: a press goes to the hit list of the last frame
// first, then to the canvas, where the current tool decides what happens.
#include "ui/pointer.h"

#include <algorithm>
#include <cmath>

#include "engine/compose.h"
#include "engine/engine_state.h"
#include "engine/placement.h"
#include "project/capture.h"
#include "tools/fill.h"
#include "tools/line_tools.h"
#include "tools/selection.h"
#include "ui/input_state.h"
#include "ui/new_project.h"
#include "ui/screen_state.h"
#include "ui/studio.h"
#include "ui/studio_sets.h"
#include "ui/text_ui.h"

namespace tarn {

InputState input;

void resetInput() { input = InputState{}; }

namespace {

constexpr int kTopBar = 51;     // the menu bar and toolbar
constexpr int kStatusBar = 22;  // the status line at the bottom

// A modal layer that takes every press: the form, a replay, the start
// screen or a popup.
bool modalLayer() { return form.open || engine.replay || screen.intro || !kit.popup.empty(); }

// The eyedropper: the finished page pixel under the press becomes the
// current palette slot.
void pick(const P& p) {
  const Doc& d = engine.doc;
  Image page(int(d.W), int(d.H));
  render(page, engine.frame);
  RGBA c = page.get(int(std::floor(p.X)), int(std::floor(p.Y)));
  engine.colors[size_t(engine.ink)] = c;
  engine.dirty = true;
  changed();
  selectTool(0);
}

// The press on the canvas, after the hits, at page point p.
void pressCanvas(const P& p, double v) {
  Doc& d = engine.doc;
  if (kit.cursor.Y < kTopBar || kit.cursor.Y >= kit.sh - kStatusBar) return;
  if (!(p.X >= 0 && p.Y >= 0 && p.X < double(d.W) && p.Y < double(d.H))) return;
  if (engine.selection.pickMode == "type") return textPress(p.X, p.Y);
  if (!engine.selection.pickMode.empty()) {
    beginPick(p.X, p.Y);
    return;
  }
  const int t = engine.tool;
  if (t == 8) return pick(p);
  if (!inStack(d, engine.layer)) return;
  const size_t l = size_t(engine.layer);
  if (d.Protect[l]) {
    engine.message = "Dibujo bloqueado";
    return;
  }
  // The press in the layer's own pixels; the colour replacer keeps the page's.
  double x = p.X, y = p.Y;
  if (t != 21) {
    coords(d.Place[l], d.W, d.H, p.X, p.Y, x, y);
    if (x < 0 || y < 0 || std::floor(x) >= double(d.W) || std::floor(y) >= double(d.H)) {
      engine.message = "Fuera de la capa";
      return;
    }
    // The bucket makes its own refusals (hidden layer, placed layer read
    // with the visible layers, alpha lock) in the order they apply.
    if (t == 7) return fill(int(std::floor(x)), int(std::floor(y)));
  }
  if (d.Hidden[l]) {
    engine.message = "Capa oculta";
    return;
  }
  if (special(x, y)) return;
  (void)beginStroke(p.X, p.Y, v);
}

}  // namespace

P point(double v) {
  // The exact position where the host gave it for this cursor pixel.
  bool fine = std::floor(kit.fineX) == kit.cursor.X && std::floor(kit.fineY) == kit.cursor.Y;
  P p = fine ? windowToPage(kit.fineX, kit.fineY) : windowToPage(kit.cursor.X, kit.cursor.Y);
  p.V = v;
  return p;
}

bool held() {
  return engine.stroke || input.pan || input.calibrating || engine.selection.picking || kit.slide || kit.drag >= 0;
}

void down(double v) {
  changed();
  if (screen.scale <= 0 && !(form.open || screen.intro || !kit.popup.empty())) return;  // no layout yet
  if (held()) return;  // a second press never interrupts a held one
  if (input.space && !modalLayer() && screen.menu < 0) {
    input.pan = true;
    input.panFrom = kit.cursor;
    return;
  }
  if (pressHit(kit.cursor)) return;
  if (modalLayer()) return;
  pressCanvas(point(v), v);
}

void move(double v) {
  changed();
  if (input.calibrating) {
    calibrationSample(v);
  } else if (engine.selection.picking) {
    P p = point(v);
    pickMove(p.X, p.Y);
  } else if (kit.drag >= 0) {
    if (size_t(kit.drag) >= screen.panels.size()) return;
    Panel& pn = screen.panels[size_t(kit.drag)];
    pn.X = std::min(std::max(kit.cursor.X - kit.grab.X, 0), kit.sw - pn.W);
    pn.Y = std::max(std::min(kit.cursor.Y - kit.grab.Y, kit.sh - pn.H - 22), 60);
  } else if (kit.slide) {
    auto f = kit.slide;  // a copy: the slider may end its own drag
    f(kit.cursor.X);
  } else if (input.pan) {
    screen.panX += kit.cursor.X - input.panFrom.X;
    screen.panY += kit.cursor.Y - input.panFrom.Y;
    input.panFrom = kit.cursor;
  } else if (engine.stroke) {
    P p = point(v);
    addSample(p.X, p.Y, v);
  }
}

void up() {
  changed();
  input.calibrating = false;
  if (engine.selection.picking) {
    P p = point(1);
    pickMove(p.X, p.Y);
    endPick();
    return;
  }
  if (engine.stroke) {
    endStroke();
    lineRelease();  // the flat lasso and the line repair act on the stroke just drawn
  }
  engine.stroke = false;
  input.pan = false;
  endDrags();
}

void selectTool(int n) {
  if (n < 0 || n >= int(engine.widths.size())) return;
  engine.customPen = false;
  engine.selection.pickMode.clear();
  engine.widths[size_t(engine.tool)] = engine.size;
  engine.tool = n;
  engine.size = engine.widths[size_t(n)];
  engine.erase = n == 6 || n == 16;
}

}  // namespace tarn
