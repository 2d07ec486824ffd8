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
  // picked by a hash of rgb. A zeroed slot says black maps to entry 0, which
  // is true, so no slot ever gives a wrong answer.
  std::vector<uint32_t> memo(1 << 16, 0);
  auto nearest = [&](int r, int g, int b) {
    const uint32_t rgb = uint32_t(r << 16 | g << 8 | b);
    uint32_t& slot = memo[(rgb * 0x9E3779B1u) >> 16];
    if (slot >> 8 != rgb) slot = rgb << 8 | nearestPlan9(r, g, b);
    return uint8_t(slot & 255);
  };
  // Errors in sixteenths, for this row and the next, with a pixel of margin
  // on both sides.
  std::vector<int> cur(size_t(w + 2) * 3, 0), next(size_t(w + 2) * 3, 0);
  for (int y = 0; y < im.h; y++) {
    std::fill(next.begin(), next.end(), 0);
    const uint8_t* src = im.row(y);
    for (int x = 0; x < w; x++) {
      int* e = &cur[size_t(x + 1) * 3];
      int c[3];
      for (int k = 0; k < 3; k++) c[k] = std::clamp(src[x * 4 + k] + (e[k] + 8 * (e[k] > 0) - 8 * (e[k] < 0)) / 16, 0, 255);
      uint8_t i = nearest(c[0], c[1], c[2]);
      out[size_t(y) * size_t(w) + size_t(x)] = i;
      const RGBA& p = pal[i];
      const int q[3] = {c[0] - p.R, c[1] - p.G, c[2] - p.B};
      for (int k = 0; k < 3; k++) {
        cur[size_t(x + 2) * 3 + size_t(k)] += q[k] * 7;
        next[size_t(x) * 3 + size_t(k)] += q[k] * 3;
        next[size_t(x + 1) * 3 + size_t(k)] += q[k] * 5;
        next[size_t(x + 2) * 3 + size_t(k)] += q[k] * 1;
      }
    }
    std::swap(cur, next);
  }
  return out;
}

}  // namespace tarn
