/*
 * Changes the page size by redrawing each layer in use, its mask and the base image at the new
 * size. resizeTo and cropToSelection only work out a size and a rectangle; resizeCanvas does the
 * work in two passes. The first reads everything at the old size into local lists, the second sets
 * the new size and stores the results.
 */
#include "tools/canvas_size.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <memory>

#include "codec/codec.h"
#include "engine/engine_state.h"
#include "engine/placement.h"
#include "engine/raster.h"
#include "engine/replay.h"
#include "project/history.h"
#include "tools/paste.h"

namespace tarn {

namespace {

constexpr const char* kBadSize = "Tamaño o número de capas inválido";

// The old canvas mapped onto a new w x h one.
struct Mapping {
  int64_t w, h;
  // Without fit, only the corner x0, y0 is read: x0 = -100 puts old column 0 at new column 100.
  IRect r;
  bool fit;

  ImageRef operator()(const Image& m) const {
    auto out = std::make_shared<Image>(int(w), int(h));
    if (fit) scaleInto(*out, m, {0, 0, int(w), int(h)});
    else copyOnto(*out, m, -r.x0, -r.y0);
    return out;
  }
};

// A layer mask as a white image carrying it as alpha.
Image maskImage(const Mask& m) {
  Image im(m.w, m.h);
  // All four channels get the mask value, which is white in premultiplied form.
  for (size_t i = 0; i < m.a.size(); i++) std::fill_n(im.px.data() + i * 4, 4, m.a[i]);
  return im;
}

}  // namespace

bool resizeCanvas(int64_t w, int64_t h, IRect r, bool fit) {
  Doc& d = engine.doc;
  // Tested before the checkpoint, so a refused size leaves no undo step.
  if (w < 16 || w > 4096 || h < 16 || h > 4096 || d.Count > maxLayers(w, h)) {
    engine.message = kBadSize;
    return false;
  }
  checkpoint();
  const Mapping T{w, h, r, fit};
  const int64_t count = std::clamp<int64_t>(d.Count, 0, kSlots);
  // Every layer is mapped at the old size first: placement and masks are
  // read in the old canvas.
  std::vector<std::array<ImageRef, kFrames>> frames(static_cast<size_t>(count));
  std::vector<Bytes> masks(static_cast<size_t>(count));
  for (int64_t i = 0; i < count; i++) {
    const int64_t l = d.Order[size_t(i)];
    for (int f = 0; f < kFrames; f++)
      if (const ImageRef& im = engine.layers[size_t(l)][size_t(f)])
        frames[size_t(i)][size_t(f)] = T(*apply(d.Place[size_t(l)], im, d.W, d.H));
    if (MaskRef mk = layerMask(int(l)))
      masks[size_t(i)] = Bytes(codec::encodeMaskPng(*alphaMask(*T(maskImage(*mk)), int(w), int(h))));
  }
  ImageRef base = engine.base ? T(*engine.base) : nullptr;

  d.W = w;
  d.H = h;
  for (int64_t i = 0; i < count; i++) {
    const int64_t l = d.Order[size_t(i)];
    // A layer that had no mask gets the empty Bytes its entry was created with.
    d.Mask[size_t(l)] = std::move(masks[size_t(i)]);
    replaceLayer(l, std::move(frames[size_t(i)]));
  }
  if (base) d.Base = Bytes(codec::encodePng(*base));
  engine.base = std::move(base);
  resetSelection();
  engine.message = "Lienzo ajustado";
  return true;
}

std::optional<std::pair<int64_t, int64_t>> parseSize(const std::string& text) {
  std::string t;
  for (char c : text)
    if (c != ' ') t += char(std::tolower(static_cast<unsigned char>(c)));
  const size_t x = t.find('x');
  if (x == std::string::npos) return std::nullopt;
  // from_chars accepts a leading minus but no plus, so one plus is dropped first. The end test
  // refuses trailing text, as in "12x3x4"; a negative number parses here and is refused by
  // resizeCanvas.
  auto number = [](std::string_view s) -> std::optional<int64_t> {
    if (!s.empty() && s[0] == '+') s.remove_prefix(1);
    int64_t v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
  };
  auto w = number(std::string_view(t).substr(0, x)), h = number(std::string_view(t).substr(x + 1));
  if (!w || !h) return std::nullopt;
  return std::pair{*w, *h};
}

bool resizeTo(const std::string& text, bool fit) {
  auto size = parseSize(text);
  if (!size) {
    engine.message = "Ejemplo 1200x1600";
    return false;
  }
  const auto [w, h] = *size;
  // Half the difference on each side: going from 1000 to 1200 wide gives a = -100, so the old
  // content starts at new column 100.
  const int64_t a = (engine.doc.W - w) / 2, b = (engine.doc.H - h) / 2;
  return resizeCanvas(w, h, {int(a), int(b), int(a + w), int(b + h)}, fit);
}

bool cropToSelection() {
  if (!engine.selection.sel) {
    engine.message = "Primero selecciona un área";
    return false;
  }
  const IRect r = selectedArea();
  return resizeCanvas(r.dx(), r.dy(), r, false);
}

}  // namespace tarn
