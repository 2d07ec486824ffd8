/*
 * Moves pixels between the page, the selection and the layers. Copying cuts the selected area out
 * of the composed page or the current layer. alter runs a warp or a clearing over the current
 * layer's frames and gives the results to replaceLayer, which swaps the layer's strokes for one
 * raster stroke. Pasting fits an image to the page with fitBox and onPage, then adds it as a new
 * layer. In both directions the stroke list and the cached frame images are set together, so they
 * must stay in step.
 */
#include "tools/paste.h"

#include <algorithm>
#include <memory>

#include "codec/codec.h"
#include "engine/compose.h"
#include "engine/engine_state.h"
#include "engine/layer_cache.h"
#include "engine/placement.h"
#include "engine/raster.h"
#include "engine/selected_pixels.h"
#include "engine/warp.h"
#include "project/history.h"
#include "tools/layers.h"
#include "tools/selection.h"

namespace tarn {

namespace {

const Doc& doc() { return engine.doc; }
size_t cur() { return size_t(engine.layer); }
const Mask* selection() { return engine.selection.sel.get(); }

Bytes png(const Image& im) { return Bytes(codec::encodePng(im, codec::PngLevel::fast)); }

}  // namespace

IRect selectedArea() {
  if (selection()) return selectionRegion();
  return {0, 0, int(doc().W), int(doc().H)};
}

ImageRef copySelection(bool merged) {
  ConstImageRef m;
  if (merged) {
    auto page = std::make_shared<Image>(int(doc().W), int(doc().H));
    render(*page, engine.frame);
    m = page;
  } else {
    // May yield no image, in which case there is nothing to copy and the caller gets null.
    m = surface(int(engine.layer), engine.frame);
  }
  if (!m) return nullptr;
  return std::make_shared<Image>(selectionPixels(*m, selection(), selectedArea()));
}

bool canWarp() { return !doc().Protect[cur()] && engine.layers[cur()][0] != nullptr; }

bool alter(const std::string& mode) {
  if (!canWarp()) return false;
  checkpoint();
  const Doc& d = doc();
  const IRect r = selectedArea();
  std::array<ImageRef, kFrames> frames{};
  for (int f = 0; f < kFrames; f++) {
    const ImageRef& im = engine.layers[cur()][size_t(f)];
    if (!im) continue;
    // The placement is worked into the pixels here, which is why replaceLayer resets it; otherwise
    // the layer would be moved twice.
    ConstImageRef t = apply(d.Place[cur()], im, d.W, d.H);
    Image out = mode == "warp" ? warp(*t, warping.params, selection(), r) : clearPart(*t, selection());
    frames[size_t(f)] = std::make_shared<Image>(std::move(out));
  }
  replaceLayer(engine.layer, frames);
  markSelection(nullptr);
  return true;
}

void replaceLayer(int64_t slot, std::array<ImageRef, kFrames> frames) {
  Doc& d = engine.doc;
  d.Strokes = strokesWithout(d.Strokes, slot);
  FrameSet& fr = engine.layers[size_t(slot)];
  // Must run before the frames are cleared below, while the slot still holds its old images.
  retireSlot(slot);  // kept for undo
  fr.fill(nullptr);
  // Without a frame 0 the slot stays blank, whatever the other frames hold.
  if (const ImageRef& a0 = frames[0]) {
    Stroke s = rasterStroke(*a0, slot);
    // Replay makes all four frames from a stroke with three variants, so a
    // missing variant repeats frame 0.
    const bool animated = frames[1] || frames[2] || frames[3];
    if (animated) {
      std::vector<Bytes> variants;
      for (int f = 1; f < kFrames; f++) variants.push_back(frames[size_t(f)] ? png(*frames[size_t(f)]) : s.Raster);
      s.Variants = Slice<Bytes>(std::move(variants));
    }
    d.Strokes.push_back(std::move(s));
    // The PNG round trip of premultiplied pixels is exact: these are the
    // images a replay of the stroke makes.
    for (int f = 1; f < kFrames; f++)
      if (animated && !frames[size_t(f)]) frames[size_t(f)] = std::make_shared<Image>(*a0);
    fr = frames;
  }
  d.Place[size_t(slot)] = Placement{};
  changed();
}

IRect fitBox(int64_t mw, int64_t mh, bool enlarge) {
  const int64_t W = doc().W, H = doc().H;
  mw = std::max<int64_t>(mw, 1), mh = std::max<int64_t>(mh, 1);
  // The scale as the fraction num / den: the smaller of W / mw and H / mh.
  int64_t num = W, den = mw;
  // Cross-multiplied to compare H / mh with W / mw without rounding. On a 1000 by 500 page a 400
  // by 400 image gets 500 / 400 and fills 500 by 500 at (250, 0); without enlarge it stays 400 by
  // 400 at (300, 50).
  if (H * mw < W * mh) num = H, den = mh;
  if (!enlarge && num > den) num = den = 1;
  const int64_t w = std::max<int64_t>(1, mw * num / den), h = std::max<int64_t>(1, mh * num / den);
  const int64_t x0 = (W - w) / 2, y0 = (H - h) / 2;
  return {int(x0), int(y0), int(x0 + w), int(y0 + h)};
}

ImageRef onPage(const Image& m, IRect r) {
  auto out = std::make_shared<Image>(int(doc().W), int(doc().H));
  // An image that already has the target size is copied pixel for pixel, so it is not resampled.
  if (r.dx() == m.w && r.dy() == m.h) copyOnto(*out, m, r.x0, r.y0);
  else scaleInto(*out, m, r);
  return out;
}

bool addRasterLayer(ImageRef im, const std::string& title) {
  const int64_t before = engine.layer;
  manage("add");
  // manage returns nothing, so an unchanged current layer is the sign that the add was refused.
  // Names and strokes must not be touched then, as they would land on the old layer.
  if (engine.layer == before) return false;
  Doc& d = engine.doc;
  d.Names[cur()] = title;
  d.Strokes.push_back(rasterStroke(*im, engine.layer));
  // The new layer is blank: painting the raster stroke gives the image itself.
  engine.layers[cur()] = FrameSet{std::move(im), nullptr, nullptr, nullptr};
  changed();
  return true;
}

bool paste(const Image& m, const std::string& title) {
  if (m.w <= 0 || m.h <= 0) return false;
  // The selection is dropped only once the new layer exists; a refused paste leaves it alone.
  if (!addRasterLayer(onPage(m, fitBox(m.w, m.h, false)), title)) return false;
  markSelection(nullptr);
  return true;
}

}  // namespace tarn
