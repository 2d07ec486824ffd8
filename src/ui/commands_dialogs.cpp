// The studio dialogs drawn by the command module: the keyboard shortcuts,
// the studio guide, the second print effect and the process credits.
#include "engine/compose.h"
#include "engine/engine_state.h"
#include "project/history.h"
#include "ui/commands.h"
#include "ui/keys.h"
#include "ui/kit.h"
#include "ui/menus.h"
#include "ui/process_dialogs.h"

namespace tarn {

namespace {

void manualDialog() {
  static constexpr const char* kLines[10] = {
      "K   Papelería",
      "M   Rectángulo       F   Lazo       W   Varita",
      "T   Texto",
      "Ctrl+C / X / V   Copiar, cortar, pegar",
      "Ctrl+T   Transformar",
      "Ctrl+Enter   Nueva hoja",
      "Ctrl+Tab   Proyectos abiertos",
      "Esc   Quitar selección",
      "Tab   Paneles",
      "Espacio   Desplazar",
  };
  Pt o = dialogBox("Manual de estudio", 514, 330);
  for (int i = 0; i < 10; i++) label(o.X, o.Y + 23 * i, kLines[i], navy, fonts.normal);
}

void secondEffectDialog() {
  Pt o = dialogBox("Segundo acabado", 406, 255);
  for (int i = 0; i < 11; i++)
    btn(o.X + 191 * (i % 2), o.Y + 26 * (i / 2), 188, fxNames[i], engine.doc.ExtraFx == i, [i] {
      checkpoint();
      engine.doc.ExtraFx = i;
      kit.popup.clear();
    });
}

}  // namespace

bool studioDialog() {
  if (menus.prompt.submit) return false;  // the prompt shows instead
  if (kit.popup == "hotkeys") hotkeysDialog();
  else if (kit.popup == "manual") manualDialog();
  else if (kit.popup == "fx2nd") secondEffectDialog();
  else if (kit.popup == "film") filmDialog();
  else return false;
  return true;
}

}  // namespace tarn
