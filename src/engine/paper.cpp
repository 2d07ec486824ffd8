// Paper patterns: rules, grid, dots and fibres in a darker paper tone.
#include <algorithm>

#include "engine/compose.h"
#include "engine/engine_state.h"
#include "engine/noise.h"

namespace tarn {

const char* const papers[5] = {"Liso", "Rayas", "Cuadros", "Puntos", "Fibra"};

// Marks depend on absolute page coordinates, so repainting a part lines up with the pattern around
// it.
void paperRect(Image& im, IRect r) {
  const Doc& d = engine.doc;
  int64_t type = d.PaperType;
  // Type 0 and unknown types leave the image untouched.
  if (type < 1 || type > 4) return;
  r.x0 = std::max(r.x0, 0);
  r.y0 = std::max(r.y0, 0);
  r.x1 = std::min(r.x1, im.w);
  r.y1 = std::min(r.y1, im.h);
  RGBA p = d.Paper;
  // Red drops most and blue least: white paper gives 219, 230, 245.
  RGBA ink{uint8_t(p.R - p.R / 7), uint8_t(p.G - p.G / 10), uint8_t(p.B - p.B / 25), p.A};
  for (int y = r.y0; y < r.y1; y++) {
    for (int x = r.x0; x < r.x1; x++) {
      bool marked = false;
      switch (type) {
        case 1: marked = y % 32 == 0; break;
        case 2: marked = x % 24 == 0 || y % 24 == 0; break;
        case 3: marked = x % 20 < 2 && y % 20 < 2; break;
        // The key comes from the position alone, so the same fibres return on each repaint; about
        // one pixel in six passes the threshold.
        default: marked = noise(int64_t(x) + 4137 * int64_t(y)) > 0.65; break;
      }
      if (marked) im.set(x, y, ink);
    }
  }
}

void paperPattern(Image& im) { paperRect(im, {0, 0, int(engine.doc.W), int(engine.doc.H)}); }

}  // namespace tarn
