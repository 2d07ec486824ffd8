// Page compositing: paper, pattern, base image and the layer stack.
#include "engine/compose.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/compose_kernel.h"
#include "engine/engine_state.h"
#include "engine/over_kernel.h"
#include "engine/placement.h"
#include "engine/raster.h"
#include "engine/replay.h"
#include "engine/warp.h"

namespace tarn {

// The index is the mode number kept in Doc::Mix and passed to makeBlender, so the order must match
// the cases of mixT in blend_modes.cpp.
const BlendMode modes[13] = {
    {"Normal", "src-over"},       {"Multiplicar", "multiply"},   {"Trama", "screen"},
    {"Superponer", "overlay"},    {"Luz suave", "soft-light"},   {"Luz fuerte", "hard-light"},
    {"Oscurecer", "darken"},      {"Aclarar", "lighten"},        {"Diferencia", "difference"},
    {"Exclusión", "exclusion"},   {"Añadir", "plus"},            {"Sobreexponer", "color-dodge"},
    {"Subexponer", "color-burn"},
};

namespace {

bool validSlot(int64_t l) { return l >= 0 && l < kSlots; }

// The base stays out of transparent renders, and out of a replay that asks to omit it.
bool baseShown() { return engine.base && !engine.transparent && !(engine.replay && engine.omitBase); }

// Every channel of im scaled by a per-pixel alpha.
ImageRef masked(const Image& im, const uint8_t* alpha, size_t stride, int aw, int ah) {
  auto out = std::make_shared<Image>(im.w, im.h);
  int w = std::min(im.w, aw), h = std::min(im.h, ah);
  for (int y = 0; y < h; y++) {
    const uint8_t* s = im.row(y);
    // Rows step by the alpha map's width, not the image's; stride is 1 for a mask and 4 for the
    // alpha bytes of an RGBA image. Pixels past the map's edge are not written.
    const uint8_t* a = alpha + size_t(y) * size_t(aw) * stride;
    uint8_t* d = out->row(y);
    for (int x = 0; x < w; x++, s += 4, d += 4, a += stride) {
      uint32_t m = *a;
      if (m == 255) {
        d[0] = s[0], d[1] = s[1], d[2] = s[2], d[3] = s[3];
      } else if (m) {
        // Colour and alpha shrink together, which keeps the pixel premultiplied: 200 at alpha 128
        // becomes 100.
        for (int c = 0; c < 4; c++) d[c] = uint8_t(div255(s[c] * m));
      }
    }
  }
  return out;
}

bool coversPage(const Placement& p) {
  const Doc& d = engine.doc;
  return bounds(p, d.W, d.H) == IRect{0, 0, int(d.W), int(d.H)};
}

}  // namespace

namespace {

// A layer as the page places it, before the transform preview and its mask.
ConstImageRef placedSurface(int l, int f) {
  if (!validSlot(l)) return nullptr;
  const Doc& d = engine.doc;
  if (d.Still[l] || f < 0 || f >= kFrames) f = 0;
  ConstImageRef im = engine.layers[size_t(l)][size_t(f)];
  if (!im) im = engine.layers[size_t(l)][0];
  if (d.Blink[l] && f % 2 == 1 && im) {
    auto b = std::make_shared<Image>(im->w, im->h);
    const RGBA alt = d.Alt[l];
    const uint8_t c[4] = {alt.R, alt.G, alt.B, alt.A};
    const uint8_t* s = im->px.data();
    uint8_t* o = b->px.data();
    for (size_t i = 0, n = size_t(im->w) * size_t(im->h); i < n; i++, s += 4, o += 4)
      if (uint32_t a = s[3])
        for (int k = 0; k < 4; k++) o[k] = uint8_t(div255(c[k] * a));
    im = b;
  }
  return apply(d.Place[l], im, d.W, d.H);
}

ConstImageRef previewOf(const ConstImageRef& im) {
  const SelectionState& s = engine.selection;
  const IRect r = s.sel ? s.region : IRect{0, 0, int(engine.doc.W), int(engine.doc.H)};
  return warpPreview(im, s.sel.get(), r);
}

// Whether the layer at Order[i] has no mask, is not clipped and has none
// clipped to it, so that its preview can be drawn apart from the others.
bool previewStandsAlone(int64_t i, int64_t count) {
  const Doc& d = engine.doc;
  const int64_t l = d.Order[size_t(i)];
  const bool clippedAbove = i + 1 < count && validSlot(d.Order[size_t(i + 1)]) && d.Clip[d.Order[size_t(i + 1)]];
  return !(i > 0 && d.Clip[l]) && !clippedAbove && !layerMask(int(l));
}

}  // namespace

ConstImageRef surface(int l, int f) {
  ConstImageRef im = placedSurface(l, f);
  if (!im) return nullptr;
  if (warping.preview && l == engine.layer) im = previewOf(im);
  if (MaskRef mk = layerMask(l)) return masked(*im, mk->a.data(), 1, mk->w, mk->h);
  return im;
}

// Clips im to the alpha of the layer below, scaled by that layer's opacity. Nothing below means
// nothing to show.
ConstImageRef cut(const ConstImageRef& im, const ConstImageRef& lower, int opacity) {
  if (!im || !lower || opacity == 0) return nullptr;
  auto out = masked(*im, lower->px.data() + 3, 4, lower->w, lower->h);
  if (opacity < 100) {
    for (auto& b : out->px) b = uint8_t(opacity * b / 100);
  }
  return out;
}

void render(Image& dst, int f) {
  const Doc& d = engine.doc;
  const int W = int(d.W), H = int(d.H);
  if (dst.w != W || dst.h != H) dst = Image(W, H);

  // Gather what each layer contributes, then composite band by band so a
  // band of the page stays in cache while every layer passes over it.
  struct Step { ConstImageRef im; Blender b; };
  std::vector<Step> steps;
  int64_t count = std::clamp<int64_t>(d.Count, 0, kSlots);
  steps.reserve(size_t(count) + 1);
  if (baseShown())
    steps.push_back({engine.base, makeBlender(0, int(d.BaseOpacity))});
  // The transform popup's preview of a layer that has no mask, is not
  // clipped and has none clipped to it is found aside: in the normal mode
  // and without a selection the workers draw it onto the page as they warp
  // it, while this thread lays the paper and the layers below it.
  size_t warped = SIZE_MAX;
  ConstImageRef lower;
  int lowerOpacity = 0;
  for (int64_t i = 0; i < count; i++) {
    int64_t l = d.Order[size_t(i)];
    if (!validSlot(l)) continue;
    const bool clipped = i > 0 && d.Clip[l];
    const bool aside = warping.preview && l == engine.layer && previewStandsAlone(i, count);
    ConstImageRef im;
    if (!d.Hidden[l] && !(engine.replay && d.Skip[l])) im = aside ? placedSurface(int(l), f) : surface(int(l), f);
    if (clipped) im = cut(im, lower, lowerOpacity);
    if (im) {
      Blender b = makeBlender(int(d.Mix[l]), int(d.Opacity[l]));
      if (!b.none) {
        if (aside) warped = steps.size();
        steps.push_back({im, std::move(b)});
      }
    }
    lower = im;
    lowerOpacity = int(d.Opacity[l]);
  }
  const int band = std::max(1, 65536 / std::max(1, W * 4));
  // Steps [from, to) over the page, on the paper when paper is set; laid,
  // when given, follows the rows done.
  auto lay = [&](size_t from, size_t to, bool paper, std::atomic<int>* laid = nullptr) {
    for (int y = 0; y < H; y += band) {
      IRect r{0, y, W, std::min(H, y + band)};
      if (paper && engine.transparent) {
        fillRect(dst, r, RGBA{});
      } else if (paper) {
        fillRect(dst, r, d.Paper);
        paperRect(dst, r);
      }
      for (size_t k = from; k < to; k++) blendRows(steps[k].b, dst, *steps[k].im, r.y0, r.y1);
      if (laid) laid->store(r.y1, std::memory_order_release);
    }
  };
  bool drawn = false;
  if (warped != SIZE_MAX && steps[warped].b.m == 0) {
    std::atomic<int> laid{0};
    const std::function<void()> below = [&] {
      // However it ends, no worker waits for rows beyond it.
      struct Done {
        std::atomic<int>& laid;
        int h;
        ~Done() { laid.store(h, std::memory_order_release); }
      } done{laid, H};
      lay(0, warped, true, &laid);
    };
    drawn = previewOnto(dst, steps[warped].im, steps[warped].b.coverage, below, laid);
    if (drawn) lay(warped + 1, steps.size(), false);
  }
  if (!drawn) {
    if (warped != SIZE_MAX) steps[warped].im = previewOf(steps[warped].im);
    lay(0, steps.size(), true);
  }

  if (!engine.transparent) {
    if (d.Fx > 0) effect(dst, int(d.Fx));
    if (d.ExtraFx > 0) effect(dst, int(d.ExtraFx));
  }
}

namespace {

// Every layer of the stack is drawn over the ones below it, whole and as it
// is, on plain paper: a rectangle of the page then depends only on the same
// rectangle of each layer.
bool plainStack() {
  const Doc& d = engine.doc;
  if (engine.transparent || d.Fx != 0 || d.ExtraFx != 0 || baseShown()) return false;
  int64_t count = std::clamp<int64_t>(d.Count, 0, kSlots);
  for (int64_t i = 0; i < count; i++) {
    int64_t l = d.Order[size_t(i)];
    if (!validSlot(l)) return false;
    // Hidden layers are tested too, which errs on the side of a full render.
    if (d.Clip[l] || d.Mix[l] != 0 || d.Opacity[l] != 100 || d.Blink[l]) return false;
    if (!d.Mask[l].empty() || engine.masks[size_t(l)] || !coversPage(d.Place[l])) return false;
  }
  return true;
}

}  // namespace

bool patchAllowed() {
  const Doc& d = engine.doc;
  if (!engine.lean || !engine.stroke || engine.axis || engine.tool == 9 || engine.replay) return false;
  if (!validSlot(engine.layer) || !coversPage(d.Place[size_t(engine.layer)])) return false;
  return plainStack();
}

bool replayPatchAllowed() { return engine.lean && engine.replay && plainStack(); }

// Matches render only while plainStack holds: the base, clipping, blend modes, opacity and effects
// are not handled here.
void renderPatch(Image& dst, IRect r, int f) {
  const Doc& d = engine.doc;
  r.x0 = std::max(r.x0, 0);
  r.y0 = std::max(r.y0, 0);
  r.x1 = std::min({r.x1, int(d.W), dst.w});
  r.y1 = std::min({r.y1, int(d.H), dst.h});
  if (r.emptyRect()) return;
  // Paper goes down first because dst may still hold an earlier picture, and translucent pixels
  // would otherwise build up on themselves.
  fillRect(dst, r, d.Paper);
  paperRect(dst, r);
  int64_t count = std::clamp<int64_t>(d.Count, 0, kSlots);
  for (int64_t i = 0; i < count; i++) {
    int64_t l = d.Order[size_t(i)];
    if (!validSlot(l) || d.Hidden[l] || (engine.replay && d.Skip[l])) continue;
    if (ConstImageRef s = surface(int(l), f)) overRect(dst, *s, r);
  }
}

}  // namespace tarn
