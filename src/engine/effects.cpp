// Print effects: stencil, photocopy, halftones, printer bands, scanner
// noise, recycled paper, misregistration, cheap ink and double pass. They
// work on the stored (premultiplied) bytes of an opaque rendered page.
#include <algorithm>

#include "engine/compose.h"
#include "engine/noise.h"

namespace tarn {

// Redraws an image in place as if it had come out of a given print process, one pixel at a time.
// The effect number indexes this table, and 0 leaves the picture alone. Each pixel first gets a
// brightness and a noise value from its position, then its case rewrites the bytes; the two
// halftone cases share one dot routine.
const char* const fxNames[11] = {"Original",  "Risografía", "Xerox",        "Manga",       "Periódico",   "Impresora",
                                 "Escáner",   "Reciclado",  "Desregistro",  "Tinta barata", "Doble pasada"};

namespace {

inline uint8_t clamp8(int v) { return uint8_t(std::clamp(v, 0, 255)); }

// Inks a pixel when its squared distance from the cell centre is under cell * cell * (255 - L) /
// 700, so darker pixels make bigger dots. With cell 6 and L 155 the limit is 3600 / 700, inking
// squared distances up to 5; L 255 leaves bare paper.
void halftone(uint8_t* p, int x, int y, int L, int cell, bool manga) {
  int h = cell / 2;
  int dx = x % cell - h, dy = y % cell - h;
  if (700 * (dx * dx + dy * dy) >= cell * cell * (255 - L)) {
    p[0] = 250, p[1] = 246, p[2] = 238, p[3] = 255;
  } else if (manga) {
    p[0] = 7, p[1] = 22, p[2] = 108, p[3] = 255;
  } else {
    for (int c = 0; c < 3; c++) p[c] = uint8_t(std::max(0, p[c] - 55));
  }
}

}  // namespace

void effect(Image& im, int k) {
  if (k < 1 || k > 10) return;
  Image src;
  // These effects read shifted pixels, some of which the pass has already overwritten, so they
  // need an untouched copy.
  if (k == 1 || k == 8 || k == 10) src = im;
  const int W = im.w, H = im.h;
  for (int y = 0; y < H; y++) {
    uint8_t* p = im.row(y);
    for (int x = 0; x < W; x++, p += 4) {
      int R = p[0], G = p[1], B = p[2];
      int L = (3 * R + 6 * G + B) / 10;
      int n = int(32 * noise(int64_t(x) + 4919 * int64_t(y)));
      switch (k) {
        case 1: {
          int c[3];
          if (L + n < 184) c[0] = 227, c[1] = 66, c[2] = 67;
          else c[0] = 255, c[1] = 242, c[2] = 214;
          // The second ink is tested 3 pixels left and 2 up, clamped at the edges, and replaces
          // the first where both fall.
          if (src.at(std::max(0, x - 3), std::max(0, y - 2))[1] < 120) c[0] = 34, c[1] = 43, c[2] = 118;
          for (int i = 0; i < 3; i++) p[i] = clamp8(c[i] + n / 2);
          p[3] = 255;
          break;
        }
        case 2: {
          uint8_t v0 = 255, v2 = 255;
          if (L + 2 * n < 142) v0 = 16, v2 = 26;
          p[0] = v0, p[1] = v0, p[2] = v2, p[3] = 255;
          break;
        }
        case 3: halftone(p, x, y, L, 6, true); break;
        case 4: halftone(p, x, y, L, 10, false); break;
        case 5:
          // The two band patterns add up: row 0 gains 44 and then 35.
          if (y % 6 == 0)
            for (int i = 0; i < 3; i++) p[i] = uint8_t(std::min(255, p[i] + 44));
          if (y % 49 < 2)
            for (int i = 0; i < 3; i++) p[i] = uint8_t(std::min(255, p[i] + 35));
          break;
        case 6:
          for (int i = 0; i < 3; i++) p[i] = clamp8(p[i] + n / 3);
          if (x % 367 == 0)
            for (int i = 0; i < 3; i++) p[i] = uint8_t(std::max(0, p[i] - 21));
          if (n > 30 && y % 11 == 2)
            for (int i = 0; i < 3; i++) p[i] = uint8_t(std::min(255, p[i] + 82));
          break;
        case 7:
          for (int i = 0; i < 3; i++) p[i] = clamp8(p[i] + n / 2 - 6);
          p[2] = uint8_t(std::max(0, p[2] - 19));
          break;
        case 8:
          // Green stays in place while red and blue come from opposite sides.
          p[0] = src.at(std::max(0, x - 4), y)[0];
          p[2] = src.at(std::min(W - 1, x + 3), y)[2];
          break;
        case 9:
          if (n >= 13)
            for (int i = 0; i < 3; i++) p[i] = clamp8(p[i] + 2 * n);
          break;
        case 10: {
          const uint8_t* s = src.at(std::max(0, x - 5), std::max(0, y - 3));
          // The halved ghost lies between 110 and 237, so it only darkens lighter pixels, and
          // white paper drops to 237.
          for (int i = 0; i < 3; i++) p[i] = uint8_t(std::min<int>(p[i], s[i] / 2 + 110));
          break;
        }
      }
    }
  }
}

}  // namespace tarn
