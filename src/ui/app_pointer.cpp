// The mouse and pen paths merged into one stream of down, move and up, and
// the wheel. While a pen is pressed (`pointer` non-zero) the mouse messages
// the system makes for it, and every other pen, are ignored.
#include <algorithm>
#include <cmath>
#include <string>

#include "book/browse.h"
#include "engine/clock.h"
#include "engine/engine_state.h"
#include "ui/app.h"
#include "ui/host.h"
#include "ui/new_project.h"
#include "ui/pointer.h"
#include "ui/screen_state.h"
#include "ui/studio.h"

namespace tarn {

namespace {

// lastInput follows presses always, other pointer input only during a stroke.
void noteInput(bool press) {
  if (press || engine.stroke) screen.lastInput = nowMs();
}

void capture(bool on) {
  if (host.capture) host.capture(on);
}

// Kept far inside int range whatever a device reports.
void setCursor(double x, double y) {
  constexpr double kFar = 1e6;
  x = std::isfinite(x) ? std::clamp(x, -kFar, kFar) : 0;
  y = std::isfinite(y) ? std::clamp(y, -kFar, kFar) : 0;
  kit.cursor = {int(std::floor(x)), int(std::floor(y))};
  kit.fineX = x, kit.fineY = y;
}

// The eraser for a stroke of the pen's eraser end; the tool in use is kept.
void takeEraser() {
  constexpr int kEraser = 6;
  app.eraserEnd = {true, engine.tool, engine.size, engine.customPen, engine.erase, engine.selection.pickMode};
  if (engine.tool != kEraser || engine.customPen) selectTool(kEraser);
}

void giveToolBack() {
  if (!app.eraserEnd.active) return;
  EraserEnd e = app.eraserEnd;
  app.eraserEnd = {};
  selectTool(e.tool);
  engine.size = e.size;
  engine.customPen = e.customPen;
  engine.erase = e.erase;
  engine.selection.pickMode = e.pickMode;
}

}  // namespace

void penEraserReleased() { giveToolBack(); }

void mouseDown(double x, double y) {
  if (app.modal || app.pointer) return;
  noteInput(true);
  setCursor(x, y);
  down(1);
  if (held()) capture(true);  // moves and the release outside the window still arrive
  app.redraw = true;
}

void mouseMove(double x, double y) {
  if (app.modal || app.pointer || !held()) return;  // hovering requests no frame
  noteInput(false);
  setCursor(x, y);
  move(1);
  app.redraw = true;
}

void mouseUp(double x, double y) {
  if (app.modal || app.pointer) return;
  noteInput(false);
  setCursor(x, y);
  up();
  capture(false);
  app.redraw = true;
}

bool penInput(PenEvent e, const PenRecord& r) {
  if (app.modal || !r.pen) return false;
  if (e == PenEvent::update && r.id != app.pointer) return true;  // hovering, or another pen
  if (app.pointer != 0 && r.id != app.pointer) return true;
  noteInput(e == PenEvent::down);
  setCursor(r.x, r.y);
  double v = r.hasPressure ? std::clamp(r.pressure, 0.0, 1.0) : 1.0;
  engine.tiltNow = std::min(std::floor(std::hypot(r.tiltX, r.tiltY)), 90.0);
  // A cancelled contact ends like a release, whatever message carries it.
  if (e == PenEvent::up || r.canceled) {
    app.pointer = 0;
    up();
    giveToolBack();
  } else if (e == PenEvent::down) {
    app.pointer = r.id;
    if (r.eraser) takeEraser();
    down(v);
    if (!held()) {
      app.pointer = 0;  // a tap on a button, or a refused press
      giveToolBack();
    }
  } else {
    move(v);
  }
  app.redraw = true;
  return true;
}

void wheel(int delta) {
  if (app.modal) return;
  noteInput(false);
  if (kit.popup == "fan") {
    nav(delta <= 0 ? 1 : -1, app.flipPages, nowMs());
  } else if (kit.popup.empty() && !form.open && !screen.intro && !engine.replay) {
    action(delta <= 0 ? "minus" : "plus");
  }
  app.redraw = true;
}

}  // namespace tarn
