// Press, motion and release: the hit list first, then the canvas and the tool.
#include "ui/pointer.h"

#include "engine/engine_state.h"
#include "ui/input_state.h"
#include "ui/studio.h"

namespace tarn {

InputState input;

void resetInput() { input = InputState{}; }

P point(double v) {
  P p = windowToPage(kit.cursor.X, kit.cursor.Y);
  p.V = v;
  return p;
}

bool held() {
  return engine.stroke || input.pan || input.calibrating || engine.selection.picking || kit.slide || kit.drag >= 0;
}

void down(double v) { changed(); }
void move(double v) { changed(); }
void up() {
  changed();
  endDrags();
}

void selectTool(int n) {
  engine.customPen = false;
  engine.selection.pickMode.clear();
  engine.widths[size_t(engine.tool)] = engine.size;
  engine.tool = n;
  engine.size = engine.widths[size_t(n)];
  engine.erase = n == 6 || n == 16;
}

}  // namespace tarn
