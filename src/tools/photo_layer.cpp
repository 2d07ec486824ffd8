/*
 * Scales a decoded picture into a page-sized image and stores it as one raster stroke on the layer
 * that manage("add") has just made current.
 */
#include "tools/photo_layer.h"

#include <algorithm>

#include "engine/engine_state.h"
#include "engine/raster.h"
#include "engine/replay.h"
#include "project/project_file.h"
#include "tools/layers.h"

namespace tarn {

Image fitToPage(const Image& im, int w, int h) {
  Image out(w, h);
  if (im.w <= 0 || im.h <= 0) return out;
  // The tighter side sets the scale: 400 x 200 on a 1000 x 1000 page gives z = 2.5, a 1000 x 500
  // box and y = 250.
  const double z = std::min(double(w) / im.w, double(h) / im.h);
  const int tw = std::max(1, int(im.w * z)), th = std::max(1, int(im.h * z));
  const int x = (w - tw) / 2, y = (h - th) / 2;
  scaleInto(out, im, IRect{x, y, x + tw, y + th});
  return out;
}

Err pictureLayer(const Image& page, const std::string& name) {
  const int64_t before = engine.layer;
  const int64_t count = engine.doc.Count;
  manage("add");
  // A refused add is recognised by the current layer and the count both staying as they were.
  if (engine.layer == before && engine.doc.Count == count) return "No queda espacio para otra capa";
  engine.doc.Names[size_t(engine.layer)] = name;
  engine.doc.Strokes.push_back(rasterStroke(page, engine.layer));
  paint(engine.doc.Strokes[engine.doc.Strokes.size() - 1]);
  changed();
  return {};
}

Err photoLayer(const std::string& path) {
  auto data = readFile(path, kMaxProjectRead);
  if (!data) return data.error();
  auto im = decode(std::span<const uint8_t>(*data));
  if (!im) return im.error();
  return pictureLayer(fitToPage(*im, int(engine.doc.W), int(engine.doc.H)), "Recorte");
}

}  // namespace tarn
