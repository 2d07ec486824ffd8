// The main screen's module state and the default panel layout.
#include "ui/screen_state.h"

#include "engine/engine_state.h"

namespace tarn {

ScreenState screen;

void resetPanels() {
  const int r = kit.sw - 220;
  screen.panels = {
      {6, 57, 210, 327, "Herramientas", 0},
      {6, 390, 210, 165, "Color y papel", 1},
      {r, 57, 214, 242, "Capas", 2},
      {r, 305, 214, 147, "Animación", 3},
      {r, 458, 214, 93, "Tarn bebé", 4},
  };
}

void resetScreen() {
  screen = ScreenState{};
  resetPanels();
  engine.message = "LISTO";  // the status line's first text
}

}  // namespace tarn
