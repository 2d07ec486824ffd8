/*
 * Splits an image along a selection mask. One function lifts the covered pixels into an image of
 * their own and the other leaves the hole; warp calls both with the same mask and draws the first
 * over the second.
 */
#include "engine/selected_pixels.h"

#include <algorithm>
#include <cstring>

#include "engine/over_kernel.h"

namespace tarn {

Image selectionPixels(const Image& m, const Mask* sel, IRect r) {
  Image out(std::max(r.dx(), 0), std::max(r.dy(), 0));
  // The part of r that lies on m; the rest stays transparent.
  const int x0 = std::max(r.x0, 0), x1 = std::min(r.x1, m.w);
  // A negative width would turn into a huge size_t in the memcpy below.
  if (x1 <= x0) return out;
  for (int y = 0; y < out.h; y++) {
    const int sy = r.y0 + y;
    if (sy < 0 || sy >= m.h) continue;
    const uint8_t* s = m.at(x0, sy);
    uint8_t* d = out.at(x0 - r.x0, y);
    if (!sel) {
      std::memcpy(d, s, size_t(x1 - x0) * 4);
      continue;
    }
    for (int sx = x0; sx < x1; sx++, s += 4, d += 4) {
      // Pixels past the mask's edge count as unselected.
      const uint32_t a = sx < sel->w && sy < sel->h ? sel->get(sx, sy) : 0;
      if (a == 255) std::memcpy(d, s, 4);
      else if (a)
        for (int c = 0; c < 4; c++) d[c] = uint8_t(div255(s[c] * a));
    }
  }
  return out;
}

Image clearPart(const Image& m, const Mask* sel) {
  if (!sel) return Image(m.w, m.h);
  Image out = m;
  const int w = std::min(m.w, sel->w), h = std::min(m.h, sel->h);
  for (int y = 0; y < h; y++) {
    uint8_t* d = out.row(y);
    const uint8_t* a = sel->a.data() + size_t(y) * size_t(sel->w);
    for (int x = 0; x < w; x++)
      if (a[x]) std::memset(d + size_t(x) * 4, 0, 4);
  }
  return out;
}

}  // namespace tarn
