/*
 * Builds selection masks from drags, lassos, colour matches or a layer's mask, and turns
 * selections into layer masks. A pick runs from armPick through beginPick, pickMove and endPick,
 * with its points gathered in engine.selection.track; the wand finishes at the press. New masks go
 * through markSelection, which replaces the shared selection, disarms the pick mode and traces
 * bounds and outline. Mask bytes run from 0, outside, to 255.
 */
#include "tools/selection.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "codec/codec.h"
#include "engine/compose.h"
#include "engine/engine_state.h"
#include "engine/replay.h"
#include "project/history.h"
#include "tools/fill.h"
#include "tools/flood.h"

namespace tarn {

OverlaySettings overlays;

void resetOverlays() { overlays = OverlaySettings{}; }

namespace {

constexpr size_t kOutlineCap = 100000;

SelectionState& state() { return engine.selection; }

std::shared_ptr<Mask> pageMask() { return std::make_shared<Mask>(int(engine.doc.W), int(engine.doc.H)); }

// Region and outline of mask m: the bounds of its non-zero pixels and, in
// row order and capped, those of them with a neighbour outside. Stretches
// of 16 pixels that are all empty or all inner are passed at once.
void traceShape(const Mask& m, SelectionState& s) {
  s.outline.clear();
  // Starts inside out, so the first pixel found sets all four sides; if none is found it stays
  // empty and the region becomes a zero rectangle.
  IRect r{m.w, m.h, 0, 0};
  auto take = [&](int x0, int x1, int y) {
    r.x0 = std::min(r.x0, x0);
    r.x1 = std::max(r.x1, x1);
    r.y0 = std::min(r.y0, y);
    r.y1 = std::max(r.y1, y + 1);
  };
  for (int y = 0; y < m.h; y++) {
    const uint8_t* row = m.a.data() + size_t(y) * size_t(m.w);
    const uint8_t* up = y > 0 ? row - m.w : nullptr;
    const uint8_t* dn = y + 1 < m.h ? row + m.w : nullptr;
    int x = 0;
    while (x < m.w) {
#if defined(__SSE2__)
      if (x + 16 <= m.w) {
        auto at = [](const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
        const __m128i zero = _mm_setzero_si128();
        __m128i cur = at(row + x);
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(cur, zero)) == 0xFFFF) {
          x += 16;
          continue;
        }
        // Sixteen pixels are inner when they and their four neighbours are all non-zero, which the
        // minimum of the five loads tests at once. The load from x + 1 reads up to x + 16, hence
        // the x + 17 bound.
        if (up && dn && x > 0 && x + 17 <= m.w) {
          __m128i all = _mm_min_epu8(_mm_min_epu8(cur, at(row + x - 1)), _mm_min_epu8(at(row + x + 1), _mm_min_epu8(at(up + x), at(dn + x))));
          if (_mm_movemask_epi8(_mm_cmpeq_epi8(all, zero)) == 0) {
            take(x, x + 16, y);
            x += 16;
            continue;
          }
        }
      }
#endif
      if (row[x]) {
        take(x, x + 1, y);
        // A pixel on the page's border lacks a neighbour, so it always counts as outline.
        bool inner = x > 0 && row[x - 1] && x + 1 < m.w && row[x + 1] && up && up[x] && dn && dn[x];
        // The cap drops outline points only; the bounds go on growing.
        if (!inner && s.outline.size() < kOutlineCap) s.outline.emplace_back(x, y);
      }
      x++;
    }
  }
  s.region = r.emptyRect() ? IRect{} : r;
}

int roundHalfAway(double v) { return int(v < 0 ? std::ceil(v - 0.5) : std::floor(v + 0.5)); }

}  // namespace

void markSelection(MaskRef m) {
  SelectionState& s = state();
  changed();
  s.selectedData = Bytes();
  s.sel = m;
  s.outline.clear();
  s.region = IRect{};
  s.pickMode.clear();
  if (!m) return;
  traceShape(*m, s);
  // A mask without any selected pixel is not kept, so a non-null sel set here always has pixels in
  // it.
  if (s.region.emptyRect()) {
    s.sel = nullptr;
    engine.message = "Selección vacía";
    return;
  }
  char text[64];
  std::snprintf(text, sizeof text, "%d × %d px", s.region.dx(), s.region.dy());
  engine.message = text;
}

IRect selectionRegion() {
  SelectionState& s = state();
  // A page made current brings its selection back without its shape.
  if (s.sel && s.region.emptyRect() && s.outline.empty()) traceShape(*s.sel, s);
  return s.region;
}

const std::vector<std::pair<int, int>>& selectionOutline() {
  selectionRegion();
  return state().outline;
}

void armPick(const std::string& mode) {
  state().pickMode = mode;
  engine.message = "Toca el lienzo";
}

bool beginPick(double x, double y) {
  SelectionState& s = state();
  if (s.pickMode == "rect" || s.pickMode == "free") {
    s.picking = true;
    s.track = {{x, y}};
    return true;
  }
  if (s.pickMode == "magic") {
    wand(int(x), int(y));
    return true;
  }
  return false;  // "type" belongs to the text tool
}

void pickMove(double x, double y) {
  SelectionState& s = state();
  const Doc& d = engine.doc;
  // Moves are held inside the page, but the press point is stored as it came, so endPick limits
  // the rectangle again.
  std::pair<double, double> q{std::clamp(x, 0.0, double(d.W - 1)), std::clamp(y, 0.0, double(d.H - 1))};
  // A rectangle keeps just the press and the latest point; a lasso keeps the whole path.
  if (s.pickMode == "rect" && s.track.size() >= 2) s.track[1] = q;
  else s.track.push_back(q);
}

void endPick() {
  SelectionState& s = state();
  s.picking = false;
  if (s.track.empty()) return;
  std::vector<std::pair<double, double>> track = std::move(s.track);
  s.track.clear();
  // The mode must be read before markSelection, which clears it.
  if (s.pickMode == "rect") {
    auto m = pageMask();
    int ax = int(track.front().first), ay = int(track.front().second);
    int bx = int(track.back().first), by = int(track.back().second);
    // Both end pixels belong to the rectangle, hence the + 1: a drag from x = 10 back to 4 gives
    // x0 = 4 and x1 = 11, seven columns.
    int x0 = std::max(std::min(ax, bx), 0), x1 = std::min(std::max(ax, bx) + 1, m->w);
    int y0 = std::max(std::min(ay, by), 0), y1 = std::min(std::max(ay, by) + 1, m->h);
    for (int y = y0; y < y1; y++)
      std::fill_n(m->a.begin() + ptrdiff_t(size_t(y) * size_t(m->w) + size_t(x0)), std::max(0, x1 - x0), uint8_t(255));
    markSelection(std::move(m));
    return;
  }
  markSelection(std::make_shared<Mask>(polyMask(track)));
}

Mask polyMask(const std::vector<std::pair<double, double>>& pts) {
  const int W = int(engine.doc.W), H = int(engine.doc.H);
  Mask m(W, H);
  const size_t n = pts.size();
  // Fewer than three points enclose nothing; the empty mask then makes endPick report an empty
  // selection.
  if (n < 3) return m;
  std::vector<std::vector<int>> cross(size_t(std::max(H, 0)));
  for (size_t i = 0; i < n; i++) {
    auto [xi, yi] = pts[i];
    auto [xj, yj] = pts[(i + 1) % n];
    // A horizontal edge crosses no row of centres, and the division below would be by zero.
    if (yi == yj) continue;
    double lo = std::min(yi, yj), hi = std::max(yi, yj);
    // An edge covers the rows whose centre lies in [lo, hi): from y = 2 to 5 that is rows 2, 3 and
    // 4. Leaving out the upper end makes a vertex at 3.5 count for one of two edges running
    // through it, not both, so crossings stay paired.
    double first = std::max(std::ceil(lo - 0.5), 0.0), last = std::min(std::ceil(hi - 0.5), double(H));
    for (double fy = first; fy < last; fy++) {
      // Crossings beyond the sides are moved to the border, not dropped, since a missing one would
      // break the pairing.
      int x = roundHalfAway(xi + (fy + 0.5 - yi) * (xj - xi) / (yj - yi));
      cross[size_t(fy)].push_back(std::clamp(x, 0, W));
    }
  }
  for (int y = 0; y < H; y++) {
    auto& c = cross[size_t(y)];
    std::sort(c.begin(), c.end());
    uint8_t* row = m.a.data() + size_t(y) * size_t(W);
    // Sorted crossings bound the filled stretches two by two, the end excluded: 2 and 7 fill
    // columns 2 to 6.
    for (size_t k = 0; k + 1 < c.size(); k += 2) std::fill(row + c[k], row + c[k + 1], uint8_t(255));
  }
  return m;
}

void wand(int x, int y, const Image& page) {
  const int W = page.w, H = page.h;
  auto m = std::make_shared<Mask>(W, H);
  // A seed off the page leaves the mask empty, which clears the selection.
  if (x >= 0 && y >= 0 && x < W && y < H) {
    // The pixels near the seed's colour, then the runs reached from the seed.
    uint8_t* st = m->a.data();
    matchMap(page, page.get(x, y), fillSettings.tol, false, nullptr, st);
    std::vector<Run> runs = floodMap(st, W, H, x, y);
    // The mask's buffer first serves as the match map, so it is wiped once the runs are known;
    // otherwise matching pixels not connected to the seed would stay selected.
    std::memset(st, 0, m->a.size());
    for (const Run& r : runs) std::memset(st + size_t(r.Y) * size_t(W) + size_t(r.X), 255, size_t(r.End - r.X));
  }
  markSelection(std::move(m));
}

void wand(int x, int y) {
  Image page(int(engine.doc.W), int(engine.doc.H));
  render(page, engine.frame);
  wand(x, y, page);
}

void selectAll() {
  auto m = pageMask();
  std::fill(m->a.begin(), m->a.end(), uint8_t(255));
  markSelection(std::move(m));
}

void invertSelection() {
  const MaskRef& cur = state().sel;
  if (!cur) {
    selectAll();
    return;
  }
  auto m = std::make_shared<Mask>(*cur);
  // Partial values are mirrored too, 100 becoming 155. Inverting a full selection leaves nothing
  // selected.
  for (uint8_t& v : m->a) v = uint8_t(255 - v);
  markSelection(std::move(m));
}

void deselect() {
  resetSelection();
  changed();
  engine.message = "Listo";
}

// A layer without a mask gives null here, which clears the selection.
void fromMask() { markSelection(layerMask(int(engine.layer))); }

void setMask(const std::string& op) {
  Doc& d = engine.doc;
  const size_t l = size_t(engine.layer);
  if (op == "nomask") {
    checkpoint();
    d.Mask[l] = Bytes();
    engine.masks[l] = nullptr;
    return;
  }
  if (op != "mask" && op != "conceal" && op != "reveal") return;
  // Tested before checkpoint(), so a refused command adds no checkpoint.
  const MaskRef sel = state().sel;
  if (!sel) {
    engine.message = "Primero selecciona un área";
    return;
  }
  checkpoint();
  std::shared_ptr<Mask> m;
  if (op == "mask") {
    m = std::make_shared<Mask>(*sel);
  } else {
    // Conceal and reveal edit the existing mask, or a fully 255 one when there is none. Any
    // non-zero selection value writes the full 0 or 255, so soft edges become hard.
    MaskRef old = layerMask(int(l));
    m = old ? std::make_shared<Mask>(*old) : pageMask();
    if (!old) std::fill(m->a.begin(), m->a.end(), uint8_t(255));
    const uint8_t to = op == "conceal" ? 0 : 255;
    for (size_t i = 0; i < m->a.size() && i < sel->a.size(); i++)
      if (sel->a[i]) m->a[i] = to;
  }
  // The document holds the mask as PNG bytes and engine.masks the decoded one; both must change
  // together. Encoding comes first because the move empties m.
  d.Mask[l] = Bytes(codec::encodeMaskPng(*m));
  engine.masks[l] = std::move(m);
  markSelection(nullptr);
}

}  // namespace tarn
