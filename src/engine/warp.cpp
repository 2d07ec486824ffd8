#include "engine/warp.h"

#include <algorithm>
#include <cmath>

#include "engine/over_kernel.h"
#include "engine/selected_pixels.h"

namespace tarn {

WarpState warping;

void resetWarp() { warping = WarpState{}; }

Image warp(const Image& m, const WarpParams& p, const Mask* sel, IRect r) {
  const Image P = selectionPixels(m, sel, r);
  Image O = clearPart(m, sel);
  const int w = P.w, h = P.h;
  if (w <= 0 || h <= 0) return O;
  const double hw = w / 2.0, hh = h / 2.0;
  const double cx = r.x0 + hw + p.warpX, cy = r.y0 + hh + p.warpY;
  const double a = p.spin * M_PI / 180;
  const double s = std::sin(a), c = std::cos(a);
  // The stretch slider stops at 5 %, so a factor never reaches zero.
  double kx = 100.0 / std::clamp(p.stretchX, 5, 300), ky = 100.0 / std::clamp(p.stretchY, 5, 300);
  if (p.flipX) kx = -kx;
  if (p.flipY) ky = -ky;
  for (int y = 0; y < O.h; y++) {
    const double dy = y + 0.5 - cy;
    uint8_t* row = O.row(y);
    for (int x = 0; x < O.w; x++) {
      const double dx = x + 0.5 - cx;
      const double u = (dx * c + dy * s) * kx, v = (-dx * s + dy * c) * ky;
      const double influence = std::max(0.0, 1 - std::abs(2 * u / w)) * std::max(0.0, 1 - std::abs(2 * v / h));
      const double U = u + hw - p.bendX * influence, V = v + hh - p.bendY * influence;
      if (!(U >= 0 && U < w && V >= 0 && V < h)) continue;
      const uint8_t* src = P.at(int(U), int(V));
      if (!src[3]) continue;
      uint8_t* d = row + size_t(x) * 4;
      const uint32_t ia = 255 - src[3];
      for (int k = 0; k < 4; k++) d[k] = uint8_t(std::min<uint32_t>(255, src[k] + div255(d[k] * ia)));
    }
  }
  return O;
}

}  // namespace tarn
