#include "engine/warp.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/over_kernel.h"
#include "engine/selected_pixels.h"
#include "engine/workers.h"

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
  // The column terms of the rotation, once; each pixel then adds its row's
  // terms in the same order as the whole formula would.
  std::vector<double> dxc(size_t(O.w)), dxs(size_t(O.w));
  for (int x = 0; x < O.w; x++) {
    const double dx = x + 0.5 - cx;
    dxc[size_t(x)] = dx * c;
    dxs[size_t(x)] = dx * s;
  }
  // Beyond these the source lookup lands outside P whatever the bend.
  const double reachU = hw + std::abs(double(p.bendX)) + 1, reachV = hh + std::abs(double(p.bendY)) + 1;
  constexpr int kBand = 16;
  parallelFor(size_t((O.h + kBand - 1) / kBand), [&](size_t band) {
    const int y1 = std::min(O.h, int(band + 1) * kBand);
    for (int y = int(band) * kBand; y < y1; y++) {
      const double dy = y + 0.5 - cy, dys = dy * s, dyc = dy * c;
      uint8_t* row = O.row(y);
      for (int x = 0; x < O.w; x++) {
        const double u = (dxc[size_t(x)] + dys) * kx, v = (-dxs[size_t(x)] + dyc) * ky;
        if (std::abs(u) > reachU || std::abs(v) > reachV) continue;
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
  });
  return O;
}

}  // namespace tarn
