#include "engine/dither.h"

#include <algorithm>

namespace tarn {

namespace {

std::array<RGBA, 256> makePlan9() {
  std::array<RGBA, 256> c{};
  for (int r = 0, i = 0; r != 4; r++)
    for (int v = 0; v != 4; v++, i += 16)
      for (int g = 0, j = v - r; g != 4; g++)
        for (int b = 0; b != 4; b++, j++) {
          int den = std::max({r, g, b});
          RGBA& out = c[size_t(i + (j & 15))];
          if (den == 0) {
            out = {uint8_t(17 * v), uint8_t(17 * v), uint8_t(17 * v), 255};
          } else {
            int num = 17 * (4 * den + v);
            out = {uint8_t(r * num / den), uint8_t(g * num / den), uint8_t(b * num / den), 255};
          }
        }
  return c;
}

// The colour cube split into 32 x 32 x 32 cells; each cell lists, in
// palette order, the entries that can be nearest to some colour inside it,
// so a lookup compares a handful of entries and still finds the exact
// nearest.
constexpr int kCell = 8, kCells = 32;

struct Candidates {
  std::vector<uint32_t> start;  // cell c's entries are list[start[c] .. start[c + 1])
  std::vector<uint8_t> list;
};

int axisMin(int p, int lo) { return p < lo ? lo - p : p > lo + kCell - 1 ? p - (lo + kCell - 1) : 0; }
int axisMax(int p, int lo) { return std::max(std::abs(p - lo), std::abs(p - (lo + kCell - 1))); }

Candidates makeCandidates(const std::array<RGBA, 256>& pal) {
  Candidates c;
  c.start.push_back(0);
  for (int cr = 0; cr < kCells; cr++)
    for (int cg = 0; cg < kCells; cg++)
      for (int cb = 0; cb < kCells; cb++) {
        const int lo[3] = {cr * kCell, cg * kCell, cb * kCell};
        auto dist = [&](const RGBA& p, auto axis) {
          int a = axis(p.R, lo[0]), b = axis(p.G, lo[1]), d = axis(p.B, lo[2]);
          return a * a + b * b + d * d;
        };
        int bound = 1 << 30;
        for (const RGBA& p : pal) bound = std::min(bound, dist(p, axisMax));
        for (int i = 0; i < 256; i++)
          if (dist(pal[size_t(i)], axisMin) <= bound) c.list.push_back(uint8_t(i));
        c.start.push_back(uint32_t(c.list.size()));
      }
  return c;
}

const Candidates& candidates() {
  static const Candidates c = makeCandidates(plan9Palette());
  return c;
}

// t / 16 rounded half away from zero, as (t + 8 sgn t) / 16 truncates.
inline int sixteenths(int t) {
  const int neg = t >> 31;  // all ones below zero
  const int a = ((t ^ neg) - neg + 8) >> 4;
  return (a ^ neg) - neg;
}

}  // namespace

const std::array<RGBA, 256>& plan9Palette() {
  static const std::array<RGBA, 256> p = makePlan9();
  return p;
}

uint8_t nearestPlan9(int r, int g, int b) {
  const auto& pal = plan9Palette();
  const Candidates& c = candidates();
  const size_t cell = size_t(((r / kCell) * kCells + g / kCell) * kCells + b / kCell);
  int best = 0, bestD = 1 << 30;
  for (size_t k = c.start[cell]; k < c.start[cell + 1]; k++) {
    const uint8_t i = c.list[k];
    const RGBA& p = pal[i];
    int dr = r - p.R, dg = g - p.G, db = b - p.B;
    int d = dr * dr + dg * dg + db * db;
    if (d < bestD) bestD = d, best = i;
  }
  return uint8_t(best);
}

std::vector<uint8_t> ditherPlan9(const Image& im) {
  const auto& pal = plan9Palette();
  const int w = im.w;
  std::vector<uint8_t> out(size_t(w) * size_t(im.h));
  // Nearest entries already found, by colour: (rgb << 8) | entry in a slot
  // picked by the low bits of each channel, so the close colours that the
  // diffusion of one area gives share a few cache lines. A zeroed slot says
  // black maps to entry 0, which is true, so no slot ever gives a wrong answer.
  std::vector<uint32_t> memo(1 << 16, 0);
  // Errors in sixteenths. `below` holds what the row above left for this row
  // and, as the row goes on, what this row leaves for the next one; the error
  // for the right neighbour and the next row's two pending sums are carried
  // in locals (the same integer sums as adding into two whole rows).
  std::vector<int> below(size_t(w) * 3, 0);
  for (int y = 0; y < im.h; y++) {
    const uint8_t* src = im.row(y);
    uint8_t* o = out.data() + size_t(y) * size_t(w);
    int right[3] = {0, 0, 0};    // 7 q of the pixel to the left
    int pending[3] = {0, 0, 0};  // next row, pixel x - 1: 5 q of x - 1 and q of x - 2
    int last[3] = {0, 0, 0};     // next row, pixel x: q of x - 1
    for (int x = 0; x < w; x++) {
      int* e = &below[size_t(x) * 3];
      int c[3];
#pragma GCC unroll 3
      for (int k = 0; k < 3; k++) c[k] = std::clamp(src[x * 4 + k] + sixteenths(e[k] + right[k]), 0, 255);
      const uint32_t rgb = uint32_t(c[0] << 16 | c[1] << 8 | c[2]);
      uint32_t& slot = memo[size_t((c[0] & 15) << 12 | (c[1] & 63) << 6 | (c[2] & 63))];
      if (slot >> 8 != rgb) slot = rgb << 8 | nearestPlan9(c[0], c[1], c[2]);
      const uint8_t i = uint8_t(slot & 255);
      o[x] = i;
      const RGBA& p = pal[i];
      const int q[3] = {c[0] - p.R, c[1] - p.G, c[2] - p.B};
#pragma GCC unroll 3
      for (int k = 0; k < 3; k++) {
        right[k] = q[k] * 7;
        if (x > 0) e[int(k) - 3] = pending[k] + q[k] * 3;
        pending[k] = last[k] + q[k] * 5;
        last[k] = q[k];
      }
    }
    if (w > 0)
      for (int k = 0; k < 3; k++) below[size_t(w - 1) * 3 + size_t(k)] = pending[k];
  }
  return out;
}

}  // namespace tarn
