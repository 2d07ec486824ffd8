#include "ui/process_dialogs.h"

#include <array>

#include "engine/engine_state.h"
#include "ui/font.h"
#include "ui/kit.h"
#include "ui/locale.h"
#include "ui/menus.h"
#include "ui/studio.h"

namespace tarn {

namespace {

Face& captionFace(std::string_view s) {
  initFonts();
  return faceFor(s, fonts.bold);
}

// A row of four buttons, 93 wide at 94-pixel steps, the one of value on.
void choiceRow(int x, int y, const std::array<const char*, 4>& labels, int& value) {
  // value is held by reference until the button is pressed, so it must outlive the frame, while i
  // is copied. The index is what gets stored: "9:16" sets recordingShape to 2.
  for (int i = 0; i < 4; i++)
    btn(x + 94 * i, y, 93, labels[size_t(i)], value == i, [&value, i] { value = i; });
}

}  // namespace

OverlayText overlayText() {
  // Both functions choose the face from the same string, so the measured width matches the drawn
  // text.
  return {[](std::string_view s) { return textWidth(captionFace(s), s); },
          [](Image& im, int x, int y, std::string_view s, RGBA c) { drawText(im, captionFace(s), x, y, s, c); }};
}

void recordingSettings(int x, int y) {
  ProcessOptions& o = menus.process;
  chk(x + 12, y + 32, 185, "Marca de agua", o.mark);
  // The signature as it was typed.
  nameButton(x + 205, y + 32, 183, trWith("Firma: {n}", {o.signature}), false, [] { action("sign"); });
  chk(x + 12, y + 59, 185, "Omitir imagen de base", engine.omitBase);
  chk(x + 205, y + 59, 183, "Invertir GIF del proceso", o.reverse);
  slider(x + 12, y + 84, 340, "Segundos (0 = automático)", o.duration, 0, 60);
  slider(x + 12, y + 109, 340, "Pausa final (x 0.1 s)", o.hold, 0, 50);
  choiceRow(x + 12, y + 137, {"Abajo der.", "Abajo izq.", "Arriba der.", "Arriba izq."}, o.corner);
  choiceRow(x + 12, y + 164, {"Lienzo", "16:9", "9:16", "1:1"}, o.recordingShape);
  btn(x + 12, y + 196, 140, "Exportar GIF...", false, [] { action("process"); });
}

void filmDialog() {
  ProcessOptions& o = menus.process;
  Pt p = dialogBox("Cursor y créditos", 424, 230);
  chk(p.X, p.Y, 390, "Mostrar posición del lápiz", o.filmCursor);
  chk(p.X, p.Y + 32, 390, "Título del cuaderno al inicio", o.filmTitle);
  chk(p.X, p.Y + 64, 390, "Firma al final", o.filmEnd);
  btn(p.X, p.Y + 105, 184, "Firma...", false, [] { action("sign"); });
  btn(p.X + 190, p.Y + 105, 194, "Opciones", false, [] { action("settings"); });
}

}  // namespace tarn
