/*
 * Relates a layer's own coordinates to the canvas through the box from bounds(). apply() maps
 * layer to canvas, while coords() and layerSelection() go the other way; sharing that box keeps
 * images, points and selections aligned.
 */
#include "engine/placement.h"

#include <algorithm>
#include <memory>

#include "engine/raster.h"

namespace tarn {

IRect bounds(const Placement& p, int64_t w, int64_t h) {
  int64_t z = p.Scale == 0 ? 100 : p.Scale;
  // The minimum of 1 keeps coords() from dividing by zero. With w = 800 and scale 50, bw is 400
  // and x0 is X + 200.
  int64_t bw = std::max<int64_t>(1, w * z / 100);
  int64_t bh = std::max<int64_t>(1, h * z / 100);
  int64_t x0 = p.X + (w - bw) / 2;
  int64_t y0 = p.Y + (h - bh) / 2;
  return {int(x0), int(y0), int(x0 + bw), int(y0 + bh)};
}

ConstImageRef apply(const Placement& p, const ConstImageRef& im, int64_t w, int64_t h) {
  if (!im) return nullptr;
  IRect r = bounds(p, w, h);
  if (r == IRect{0, 0, int(w), int(h)}) return im;
  auto out = std::make_shared<Image>(int(w), int(h));
  // A box of canvas size is a pure shift, so pixels are copied without resampling.
  if (r.dx() == w && r.dy() == h)
    copyOnto(*out, *im, r.x0, r.y0);
  else
    scaleInto(*out, *im, r);
  return out;
}

void coords(const Placement& p, int64_t w, int64_t h, double x, double y, double& lx, double& ly) {
  IRect r = bounds(p, w, h);
  lx = double(w) * (x - double(r.x0)) / double(r.dx());
  ly = double(h) * (y - double(r.y0)) / double(r.dy());
}

MaskRef layerSelection(const Placement& p, const MaskRef& sel, int64_t w, int64_t h) {
  if (!sel) return nullptr;
  IRect b = bounds(p, w, h);
  if (b == IRect{0, 0, int(w), int(h)}) return sel;
  auto m = std::make_shared<Mask>(int(w), int(h));
  const Mask& src = *sel;
  for (int y = 0; y < m->h; y++) {
    // Floors to one canvas pixel: a 400-high box at 200 on an 800-high canvas takes layer row 100
    // from canvas row 250.
    int sy = b.y0 + int(int64_t(b.dy()) * y / h);
    for (int x = 0; x < m->w; x++) {
      int sx = b.x0 + int(int64_t(b.dx()) * x / w);
      if (sx >= 0 && sy >= 0 && sx < src.w && sy < src.h) m->at(x, y) = src.get(sx, sy);
    }
  }
  return m;
}

}  // namespace tarn
