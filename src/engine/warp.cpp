#include "engine/warp.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "engine/engine_state.h"
#include "engine/over_kernel.h"
#include "engine/workers.h"

namespace tarn {

WarpState warping;

void resetWarp() { warping = WarpState{}; }

namespace {

// The x range of a row where t(x) = (x + 0.5 - cx) * k + t0 may lie within
// [-reach, reach], widened by two pixels for rounding; the exact test stays
// with each pixel.
void narrow(double k, double t0, double reach, double cx, int& lo, int& hi) {
  if (std::abs(k) < 1e-12) {
    if (std::abs(t0) > reach + 1) lo = hi;
    return;
  }
  double a = (-reach - t0) / k + cx - 0.5, b = (reach - t0) / k + cx - 0.5;
  if (a > b) std::swap(a, b);
  lo = std::max(lo, int(std::max(-1e9, std::floor(a))) - 2);
  hi = std::min(hi, int(std::min(1e9, std::ceil(b))) + 3);
}

constexpr uint32_t kClear = 0;

// The terms of one row's inverse map.
struct RowLookups {
  const double *cs, *sn;
  double dys, dyc, kx, ky, dw, dh, hw, hh, bx, by, reachU, reachV;
};

// The source pixel of each column in [lo, hi), in the selection's box, or a
// negative U for none: arithmetic only, which the compiler vectorises.
inline __attribute__((always_inline)) void lookups(const RowLookups& r, int lo, int hi, int32_t* outU, int32_t* outV) {
  for (int x = lo; x < hi; x++) {
    const double u = (r.cs[x] + r.dys) * r.kx, v = (-r.sn[x] + r.dyc) * r.ky;
    const double fu = 1 - std::fabs(2 * u / r.dw), fv = 1 - std::fabs(2 * v / r.dh);
    const double influence = (fu > 0 ? fu : 0.0) * (fv > 0 ? fv : 0.0);
    const double U = u + r.hw - r.bx * influence, V = v + r.hh - r.by * influence;
    const bool hit = (std::fabs(u) <= r.reachU) & (std::fabs(v) <= r.reachV) & (U >= 0) & (U < r.dw) & (V >= 0) &
                     (V < r.dh);
    outU[x] = hit ? int32_t(hit ? U : 0.0) : -1;
    outV[x] = int32_t(hit ? V : 0.0);
  }
}
// The same operations four columns at a time (no fused multiply-add: the
// values stay those of the formula).
__attribute__((target("avx2"))) void lookupsAvx2(const RowLookups& r, int lo, int hi, int32_t* outU, int32_t* outV) {
  lookups(r, lo, hi, outU, outV);
}
void lookupsPlain(const RowLookups& r, int lo, int hi, int32_t* outU, int32_t* outV) {
  lookups(r, lo, hi, outU, outV);
}

// The range of max(0, 1 - |2t/size|) over t in [t0, t1].
void falloff(double t0, double t1, double size, double& lo, double& hi) {
  const double nearest = t0 <= 0 && t1 >= 0 ? 0 : std::min(std::abs(t0), std::abs(t1));
  hi = std::max(0.0, 1 - 2 * nearest / size);
  lo = std::max(0.0, 1 - 2 * std::max(std::abs(t0), std::abs(t1)) / size);
}

uint32_t sumAt(const InkTiles& t, int i, int j) { return t.sums[size_t(j) * size_t(t.tw + 1) + size_t(i)]; }

InkTiles inkTiles(const Image& m, IRect r) {
  constexpr int S = InkTiles::kSide;
  InkTiles t;
  t.tw = (std::max(r.dx(), 0) + S - 1) / S, t.th = (std::max(r.dy(), 0) + S - 1) / S;
  std::vector<uint8_t> ink(size_t(t.tw) * size_t(t.th));
  const int x0 = std::max(r.x0, 0), x1 = std::min(r.x1, m.w);
  parallelFor(size_t(t.th), [&](size_t j) {
    uint8_t* flags = ink.data() + j * size_t(t.tw);
    const int y0 = std::max(r.y0 + int(j) * S, 0), y1 = std::min({r.y0 + int(j + 1) * S, r.y1, m.h});
    for (int y = y0; y < y1; y++) {
      const uint32_t* row = reinterpret_cast<const uint32_t*>(m.row(y));
      for (int x = x0; x < x1;) {
        const int tile = (x - r.x0) / S, end = std::min(x1, r.x0 + (tile + 1) * S);
        uint32_t any = 0;
        for (; x < end; x++) any |= row[x];
        flags[tile] |= uint8_t(any >> 24 != 0);
      }
    }
  });
  t.sums.assign(size_t(t.tw + 1) * size_t(t.th + 1), 0);
  for (int j = 0; j < t.th; j++)
    for (int i = 0; i < t.tw; i++)
      t.sums[size_t(j + 1) * size_t(t.tw + 1) + size_t(i + 1)] =
          sumAt(t, i, j + 1) + sumAt(t, i + 1, j) - sumAt(t, i, j) + ink[size_t(j) * size_t(t.tw) + size_t(i)];
  return t;
}

}  // namespace

bool InkTiles::inked(double U0, double U1, double V0, double V1) const {
  const double right = tw * kSide, bottom = th * kSide;
  if (!(U1 >= 0 && V1 >= 0 && U0 < right && V0 < bottom)) return false;
  const int i0 = int(std::max(U0, 0.0)) / kSide, j0 = int(std::max(V0, 0.0)) / kSide;
  const int i1 = int(std::min(U1, right - 1)) / kSide + 1, j1 = int(std::min(V1, bottom - 1)) / kSide + 1;
  return sumAt(*this, i1, j1) - sumAt(*this, i0, j1) - sumAt(*this, i1, j0) + sumAt(*this, i0, j0) != 0;
}

namespace {

// Where the normal mode composites the transform straight onto the page:
// below runs on the calling thread meanwhile, and rows above laid hold what
// lies below the layer.
struct Onto {
  int coverage;
  const std::function<void()>& below;
  const std::atomic<int>& laid;
};

// The transform into O. With ink, blocks whose lookups can only land on
// tiles without ink are left transparent without lookups; with clear (a
// flag for each block of O, for an O that keeps its pixels between calls),
// such blocks that are transparent already are not written at all. With
// onto (and no selection), O is the page and each block is composited onto
// it once its rows are laid, while this thread runs onto's below.

void warpWith(const Image& m, const WarpParams& p, const Mask* sel, IRect r, Image& O, const InkTiles* ink,
              std::vector<uint8_t>* clear, const Onto* onto = nullptr) {
  const int w = std::max(r.dx(), 0), h = std::max(r.dy(), 0);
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
  // Beyond these the source lookup lands outside the selection whatever the bend.
  const double reachU = hw + std::abs(double(p.bendX)) + 1, reachV = hh + std::abs(double(p.bendY)) + 1;
  const double bx = p.bendX, by = p.bendY, dw = w, dh = h;
  // The selected pixel at (U, V) of the selection's box, scaled by its alpha.
  auto source = [&](int U, int V, uint8_t out[4]) {
    const int sx = r.x0 + U, sy = r.y0 + V;
    if (sx < 0 || sx >= m.w || sy < 0 || sy >= m.h) return false;
    const uint8_t* px = m.at(sx, sy);
    const uint32_t al = !sel ? 255 : sx < sel->w && sy < sel->h ? sel->get(sx, sy) : 0;
    if (al == 255) std::memcpy(out, px, 4);
    else
      for (int k = 0; k < 4; k++) out[k] = uint8_t(div255(px[k] * al));
    return out[3] != 0;
  };
  // Without a selection over a box within the image, every lookup lands on
  // the image and nothing lies below it.
  const bool plain = !sel && r.x0 >= 0 && r.y0 >= 0 && r.x1 <= m.w && r.y1 <= m.h;
  // Bands of rows, and within a band blocks of columns, so that the source
  // pixels a block looks up lie close together whatever the turn.
  constexpr int kBand = 8, kBlock = 32;
  const int blocks = (O.w + kBlock - 1) / kBlock, bands = (O.h + kBand - 1) / kBand;
  if (clear) clear->resize(size_t(blocks) * size_t(bands), 0);
  // Whether any lookup of the output block [x0, x1) x [y0, y1) may land on
  // ink: the map's affine part is bounded by the block's corners and the
  // bend by its falloff over them, widened by a pixel for rounding.
  auto mayInk = [&](int x0, int x1, int y0, int y1) {
    double u0 = 1e300, u1 = -1e300, v0 = 1e300, v1 = -1e300;
    for (const double px : {x0 - cx, x1 - cx})
      for (const double py : {y0 - cy, y1 - cy}) {
        const double u = (px * c + py * s) * kx, v = (-px * s + py * c) * ky;
        u0 = std::min(u0, u), u1 = std::max(u1, u), v0 = std::min(v0, v), v1 = std::max(v1, v);
      }
    double fu0, fu1, fv0, fv1;
    falloff(u0, u1, dw, fu0, fu1);
    falloff(v0, v1, dh, fv0, fv1);
    const double i0 = fu0 * fv0, i1 = fu1 * fv1;
    const double bx0 = std::min(bx * i0, bx * i1), bx1 = std::max(bx * i0, bx * i1);
    const double by0 = std::min(by * i0, by * i1), by1 = std::max(by * i0, by * i1);
    return ink->inked(u0 + hw - bx1 - 1, u1 + hw - bx0 + 1, v0 + hh - by1 - 1, v1 + hh - by0 + 1);
  };
  const std::function<void(size_t)> bandOf = [&](size_t band) {
    const int y0 = int(band) * kBand, y1 = std::min(O.h, y0 + kBand);
    std::array<int, kBand> los{}, his{};
    for (int y = y0; y < y1; y++) {
      uint8_t* row = O.row(y);
      const double dy = y + 0.5 - cy;
      int lo = 0, hi = O.w;
      if (w > 0 && h > 0) {
        narrow(c * kx, dy * s * kx, reachU, cx, lo, hi);
        narrow(-s * ky, dy * c * ky, reachV, cx, lo, hi);
      }
      lo = std::max(lo, 0), hi = std::max(lo, std::min(hi, w > 0 && h > 0 ? O.w : 0));
      los[size_t(y - y0)] = lo, his[size_t(y - y0)] = hi;
      // What stays: the unselected pixels (nothing without a selection); the
      // plain case writes block by block below.
      if (plain) continue;
      if (!sel || y >= m.h) {
        std::memset(row, 0, size_t(O.w) * 4);
      } else {
        std::memcpy(row, m.row(y), size_t(std::min(O.w, m.w)) * 4);
        if (y < sel->h) {
          const uint8_t* al = sel->a.data() + size_t(y) * size_t(sel->w);
          for (int x = 0, n = std::min(O.w, sel->w); x < n; x++)
            if (al[x]) std::memset(row + size_t(x) * 4, 0, 4);
        }
      }
    }
    std::array<int32_t, kBlock> lookU, lookV;
    std::array<uint32_t, kBand * kBlock> drawn;  // a block's pixels, onto the page
    for (int c0 = 0; c0 < O.w; c0 += kBlock) {
      const int c1 = std::min(O.w, c0 + kBlock);
      // Nothing to look up: no row's reach meets the block, or no ink can.
      bool blank = true;
      for (int y = y0; y < y1; y++)
        blank = blank && std::max(los[size_t(y - y0)], c0) >= std::min(his[size_t(y - y0)], c1);
      blank = blank || (ink && !mayInk(c0, c1, y0, y1));
      uint8_t* known = clear ? &(*clear)[size_t(band) * size_t(blocks) + size_t(c0 / kBlock)] : nullptr;
      if (plain && blank && ((known && *known) || onto)) continue;
      if (known && *known != (plain && blank)) *known = plain && blank;
      for (int y = y0; y < y1; y++) {
        const int lo = std::clamp(los[size_t(y - y0)], c0, c1), hi = std::clamp(his[size_t(y - y0)], lo, c1);
        const bool blankRow = blank || lo >= hi;
        if (plain && !onto) {
          // Around the lookups' reach every pixel is transparent.
          uint8_t* row = O.row(y);
          if (blankRow) {
            std::memset(row + size_t(c0) * 4, 0, size_t(c1 - c0) * 4);
            continue;
          }
          std::memset(row + size_t(c0) * 4, 0, size_t(lo - c0) * 4);
          std::memset(row + size_t(hi) * 4, 0, size_t(c1 - hi) * 4);
        }
        if (blankRow) continue;
        const double dy = y + 0.5 - cy;
        const RowLookups terms{dxc.data() + c0, dxs.data() + c0, dy * s, dy * c, kx, ky, dw, dh, hw, hh, bx, by,
                               reachU, reachV};
        uint8_t* row = onto ? reinterpret_cast<uint8_t*>(drawn.data() + size_t(y - y0) * kBlock)
                            : O.row(y) + size_t(c0) * 4;
        int32_t* outU = lookU.data();
        int32_t* outV = lookV.data();
        if (avx2()) lookupsAvx2(terms, lo - c0, hi - c0, outU, outV);
        else lookupsPlain(terms, lo - c0, hi - c0, outU, outV);
        if (plain) {
          // Nothing stays under the selection: each pixel is its source or nothing.
          uint32_t* out = reinterpret_cast<uint32_t*>(row);
          for (int x = lo - c0; x < hi - c0; x++) {
            uint32_t px = 0;
            const int32_t U = outU[x], V = outV[x];
            if (U >= 0) std::memcpy(&px, m.at(r.x0 + U, r.y0 + V), 4);
            std::memcpy(out + x, px >> 24 ? &px : &kClear, 4);
          }
          continue;
        }
        for (int x = lo - c0; x < hi - c0; x++) {
          if (outU[x] < 0) continue;
          uint8_t src[4];
          if (!source(outU[x], outV[x], src)) continue;
          uint8_t* d = row + size_t(x) * 4;
          const uint32_t ia = 255 - src[3];
          for (int k = 0; k < 4; k++) d[k] = uint8_t(std::min<uint32_t>(255, src[k] + div255(d[k] * ia)));
        }
      }
      if (!onto) continue;
      while (onto->laid.load(std::memory_order_acquire) < y1) cpuPause();
      for (int y = y0; y < y1; y++) {
        const int lo = std::clamp(los[size_t(y - y0)], c0, c1), hi = std::clamp(his[size_t(y - y0)], lo, c1);
        if (lo >= hi) continue;
        const uint8_t* px = reinterpret_cast<const uint8_t*>(drawn.data() + size_t(y - y0) * kBlock + (lo - c0));
        if (onto->coverage == 255) overSpan(O.at(lo, y), px, size_t(hi - lo));
        else overSpanCoverage(O.at(lo, y), px, size_t(hi - lo), onto->coverage);
      }
    }
  };
  if (onto) parallelForBeside(size_t(bands), bandOf, onto->below);
  else parallelFor(size_t(bands), bandOf);
}

}  // namespace

void warpInto(const Image& m, const WarpParams& p, const Mask* sel, IRect r, Image& out) {
  warpWith(m, p, sel, r, out, nullptr, nullptr);
}

namespace {

// The ink of the layer the preview shows, found again only when it changed.
const InkTiles& previewInk(const ConstImageRef& im, IRect r) {
  WarpState& s = warping;
  if (s.inkOf.owner_before(im) || im.owner_before(s.inkOf) || s.inkOf.expired() || s.inkBox != r ||
      s.inkRevision != engine.revision) {
    s.ink = inkTiles(*im, r);
    s.inkOf = im, s.inkBox = r, s.inkRevision = engine.revision;
  }
  return s.ink;
}

}  // namespace

ConstImageRef warpPreview(const ConstImageRef& im, const Mask* sel, IRect r) {
  WarpState& s = warping;
  // Each frame draws into the previous frame's image when no one holds it.
  ImageRef& out = s.scratch;
  if (!out || out.use_count() > 1 || out->w != im->w || out->h != im->h) {
    out = std::make_shared<Image>(im->w, im->h);
    s.clearBlocks.clear();
  }
  warpWith(*im, s.params, sel, r, *out, &previewInk(im, r), &s.clearBlocks);
  return out;
}

bool previewOnto(Image& page, const ConstImageRef& im, int coverage, const std::function<void()>& below,
                 std::atomic<int>& laid) {
  const IRect r{0, 0, page.w, page.h};
  if (engine.selection.sel || im->w != page.w || im->h != page.h) return false;
  const Onto onto{coverage, below, laid};
  warpWith(*im, warping.params, nullptr, r, page, &previewInk(im, r), nullptr, &onto);
  return true;
}

Image warp(const Image& m, const WarpParams& p, const Mask* sel, IRect r) {
  Image out(m.w, m.h);
  warpInto(m, p, sel, r, out);
  return out;
}

}  // namespace tarn
