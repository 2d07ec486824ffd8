// The placement popup and the transform popup. Both edit their values in
// place: the placement is the page's own (covered by the checkpoint of
// "place"), the transform's parameters are shown live by the compositor and
// change nothing until "Aplicar".
#include <algorithm>

#include "engine/engine_state.h"
#include "engine/warp.h"
#include "tools/paste.h"
#include "ui/kit.h"
#include "ui/locale.h"
#include "ui/pixel_ui.h"
#include "ui/own_names.h"

namespace tarn {

void collageUI() {
  Doc& d = engine.doc;
  const size_t l = size_t(engine.layer);
  const int x = std::max(4, kit.sw - 275), y = std::max(58, kit.sh - 260);
  bevel(x, y, 267, 213, face, false);
  grad(x + 3, y + 3, 261, "Posición  /  " + shortText(shownName(d.Names[l]), 145));
  Placement& p = d.Place[l];
  slider(x + 12, y + 36, 239, "Horizontal", p.X, -d.W, d.W);
  slider(x + 12, y + 62, 239, "Vertical", p.Y, -d.H, d.H);
  slider(x + 12, y + 88, 239, "Escala %", p.Scale, int64_t(5), int64_t(250));
  static const struct { const char* text; int dx, dy; } nudges[4] = {{"<", -1, 0}, {">", 1, 0}, {"^", 0, -1}, {"v", 0, 1}};
  for (int i = 0; i < 4; i++) {
    const auto n = nudges[i];
    btn(x + 12 + 36 * i, y + 119, 34, n.text, false, [n] {
      Doc& doc = engine.doc;
      Placement& q = doc.Place[size_t(engine.layer)];
      q.X = std::clamp<int64_t>(q.X + n.dx, -doc.W, doc.W);
      q.Y = std::clamp<int64_t>(q.Y + n.dy, -doc.H, doc.H);
    });
  }
  label(x + 165, y + 123, "Ajuste de 1 px", dark, fonts.normal);
  btn(x + 12, y + 166, 118, "Restablecer", false, [] { engine.doc.Place[size_t(engine.layer)] = Placement{0, 0, 100}; });
  btn(x + 135, y + 166, 119, "Listo", true, [] { kit.popup.clear(); });
}

void transformUI() {
  const Doc& d = engine.doc;
  const int sw = kit.sw;
  bevel(sw - 274, 65, 265, 340, face, false);
  grad(sw - 271, 68, 259, "Transformar selección");
  WarpParams& p = warping.params;
  // The pointers lead into warping.params, so the values the sliders change outlive this local
  // table.
  const struct { const char* text; int* value; int lo, hi; } rows[7] = {
      {"X", &p.warpX, -int(d.W), int(d.W)},   {"Y", &p.warpY, -int(d.H), int(d.H)}, {"Ancho %", &p.stretchX, 5, 300},
      {"Alto %", &p.stretchY, 5, 300},        {"Giro", &p.spin, -180, 180},        {"Malla X", &p.bendX, -100, 100},
      {"Malla Y", &p.bendY, -100, 100},
  };
  for (int i = 0; i < 7; i++) slider(sw - 264, 98 + 27 * i, 240, rows[i].text, *rows[i].value, rows[i].lo, rows[i].hi);
  chk(sw - 264, 290, 110, "Espejo X", p.flipX);
  chk(sw - 141, 290, 115, "Espejo Y", p.flipY);
  label(sw - 264, 317, "Aplicar rasteriza la capa activa.", navy, fonts.normal);
  // Nothing has to be restored: the sliders changed only warping.params, which openTransform
  // resets at the next opening.
  btn(sw - 264, 350, 119, "Cancelar", false, [] { kit.popup.clear(); });
  btn(sw - 141, 350, 119, "Aplicar", true, [] {
    kit.popup.clear();
    alter("warp");
  });
}

}  // namespace tarn
