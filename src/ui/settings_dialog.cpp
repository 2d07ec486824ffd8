// The settings dialog "Opciones / Language": the language, light mode,
// sounds, page turns, whole-number interface scales, the canvas overlays and symmetry, grid spacing and
// text size, and the way to the shortcuts, the calibration and the rescue
// copies, and which path reads a pen tablet.
#include "engine/engine_state.h"
#include "tools/selection.h"
#include "ui/app.h"
#include "ui/kit.h"
#include "ui/locale.h"
#include "ui/settings.h"
#include "ui/studio.h"
#include "ui/tablet.h"

namespace tarn {

void settingsUI() {
  static constexpr const char* kLanguages[4] = {"Español", "English", "Русский", "日本語"};
  Pt o = dialogBox("Opciones / Language", 520, 389);
  const int x = o.X, y = o.Y;
  for (int i = 0; i < 4; i++)
    btn(x + 124 * i, y, 122, kLanguages[i], locale.language == i, [i] { locale.language = i; });
  chk(x, y + 37, 450, "Modo ligero", engine.lean);
  chk(x, y + 63, 450, "Sonidos del sistema", app.sound);
  chk(x, y + 89, 450, "Animar las páginas", app.flipPages);
  chk(x, y + 115, 215, "Cuadrícula", overlays.grid);
  chk(x + 244, y + 115, 215, "Reglas", overlays.rule);
  chk(x, y + 141, 215, "Simetría vertical", engine.axis);
  chk(x + 244, y + 141, 215, "Escala entera", app.wholeScale);
  slider(x, y + 170, 355, "Cuadrícula · px", overlays.gridSize, 8, 256);
  slider(x, y + 195, 355, "Texto · px", engine.textSize, 6, 192);
  btn(x, y + 230, 160, "Atajos de teclado", false, [] { action("hotkeys"); });
  btn(x + 165, y + 230, 162, "Calibrar lápiz", false, [] { action("calib"); });
  btn(x + 332, y + 230, 159, "Recuperación", false, [] { action("rescues"); });
  label(x, y + 273, "El modo ligero pausa el bucle al dibujar y reduce el filtrado.", navy, fonts.normal);
  // Which path reads a pen tablet; the window takes a change at once.
  static constexpr const char* kTablets[kTabletChoices] = {"Automático", "Windows Ink", "WinTab"};
  label(x, y + 303, "Tableta:", dark, fonts.normal);
  for (int i = 0; i < kTabletChoices; i++)
    btn(x + 92 + 98 * i, y + 298, 95, kTablets[i], app.tablet == i, [i] { app.tablet = i; });
}

}  // namespace tarn
