/*
 * Finds the connected region of similar colour around a pixel in two steps. matchMap first turns
 * the picture into a map with one byte a pixel, 1 where colour and selection allow filling;
 * floodMap then walks that map from a seed and overwrites what it fills with 2. The SSE2 blocks
 * handle 16 pixels at a time and the plain loops finish the remainder, or do everything on other
 * targets, with the same result.
 */
#include "tools/flood.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tarn {

namespace {

#if defined(__SSE2__)
inline __m128i load16(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
#endif

// The first index in [i, end) whose byte is (eq true) or is not (eq false)
// v, or end.
int scanFor(const uint8_t* p, int i, int end, uint8_t v, bool eq) {
#if defined(__SSE2__)
  const __m128i vv = _mm_set1_epi8(char(v));
  for (; i + 16 <= end; i += 16) {
    unsigned m = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(load16(p + i), vv)));
    // Limited to 16 bits, as the upper half would otherwise be all ones and report a hit past the
    // block.
    if (!eq) m = ~m & 0xFFFFu;
    if (m) return i + __builtin_ctz(m);
  }
#endif
  for (; i < end; i++)
    if ((p[i] == v) == eq) return i;
  return end;
}

// The smallest a <= i such that every byte of [a, i] is 1 (p[i] is 1).
int stretchStart(const uint8_t* p, int i) {
#if defined(__SSE2__)
  const __m128i one = _mm_set1_epi8(1);
  while (i >= 16) {
    // The highest set bit is the nearest byte that is not 1. From i = 20 the block is bytes 4 to
    // 19; if byte 9 is that one, bit 5 is set and the result is 4 + 5 + 1 = 10.
    unsigned m = ~unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(load16(p + i - 16), one))) & 0xFFFFu;
    if (m) return i - 16 + (31 - __builtin_clz(m)) + 1;
    i -= 16;
  }
#endif
  while (i > 0 && p[i - 1] == 1) i--;
  return i;
}

bool near(const uint8_t* p, const uint8_t* c, int tol, int channels) {
  for (int k = 0; k < channels; k++)
    if (std::abs(p[k] - c[k]) > tol) return false;
  return true;
}

// One row: n pixels from p, selection alphas from s (or none).
void matchRow(const uint8_t* p, const uint8_t* s, int n, const uint8_t* c, int tol, bool withAlpha, uint8_t* out) {
  const int channels = withAlpha ? 4 : 3;
  int x = 0;
#if defined(__SSE2__)
  uint32_t packed;
  std::memcpy(&packed, c, 4);
  const __m128i cv = _mm_set1_epi32(int(packed));
  const __m128i tv = _mm_set1_epi8(char(uint8_t(tol)));
  // Without alpha, the top byte of each pixel is masked out of the comparison.
  const __m128i keep = withAlpha ? _mm_set1_epi32(-1) : _mm_set1_epi32(0x00FFFFFF);
  const __m128i zero = _mm_setzero_si128(), one = _mm_set1_epi8(1);
  auto four = [&](const uint8_t* q) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
    // Unsigned subtraction stops at 0, so one of the two is 0 and the OR is the absolute
    // difference. For 10 against 25 it is 15; with tol 10, 5 remains below and the pixel fails.
    __m128i d = _mm_or_si128(_mm_subs_epu8(v, cv), _mm_subs_epu8(cv, v));
    __m128i over = _mm_and_si128(_mm_subs_epu8(d, tv), keep);
    return _mm_cmpeq_epi32(over, zero);
  };
  for (; x + 16 <= n; x += 16) {
    const uint8_t* q = p + size_t(x) * 4;
    // Packing narrows each pixel's all-ones or zero answer to one byte and keeps the order.
    __m128i lo = _mm_packs_epi32(four(q), four(q + 16));
    __m128i hi = _mm_packs_epi32(four(q + 32), four(q + 48));
    __m128i m = _mm_packs_epi16(lo, hi);
    if (s) m = _mm_andnot_si128(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x)), zero), m);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_and_si128(m, one));
  }
#endif
  for (; x < n; x++) out[x] = uint8_t((!s || s[x]) && near(p + size_t(x) * 4, c, tol, channels));
}

}  // namespace

void matchMap(const Image& S, RGBA c, int tol, bool withAlpha, const Mask* sel, uint8_t* out) {
  const int W = S.w, H = S.h;
  if (tol < 0) {
    std::memset(out, 0, size_t(W) * size_t(H));
    return;
  }
  // tol is later cut to a byte, where 300 would become 44.
  tol = std::min(tol, 255);
  const uint8_t cc[4] = {c.R, c.G, c.B, c.A};
  for (int y = 0; y < H; y++) {
    uint8_t* o = out + size_t(y) * size_t(W);
    const bool selRow = sel && y < sel->h;
    if (sel && !selRow) {
      std::memset(o, 0, size_t(W));
      continue;
    }
    // Columns past the selection's rectangle count as unselected.
    const int n = sel ? std::min(W, sel->w) : W;
    const uint8_t* s = sel ? sel->a.data() + size_t(y) * size_t(sel->w) : nullptr;
    matchRow(S.row(y), s, n, cc, tol, withAlpha, o);
    if (n < W) std::memset(o + n, 0, size_t(W - n));
  }
}

std::vector<Run> floodMap(uint8_t* map, int w, int h, int x, int y) {
  std::vector<Run> runs;
  std::vector<std::pair<int, int>> stack{{x, y}};
  std::vector<int> up, dn;
  // The first pixel of each stretch of 1 in [a, f) of a row.
  auto starts = [](const uint8_t* row, int a, int f, std::vector<int>& out) {
    out.clear();
    for (int i = scanFor(row, a, f, 1, true); i < f; i = scanFor(row, i, f, 1, true)) {
      out.push_back(i);
      i = scanFor(row, i, f, 1, false);
    }
  };
  while (!stack.empty()) {
    auto [px, py] = stack.back();
    stack.pop_back();
    if (px < 0 || py < 0 || px >= w || py >= h) continue;
    uint8_t* row = map + size_t(py) * size_t(w);
    // A seed can be filled through another run while it waits on the stack, so it is tested again
    // here.
    if (row[px] != 1) continue;
    int a = stretchStart(row, px);
    int f = scanFor(row, px, w, 1, false);
    // Marked before the neighbours are searched, so no pixel enters two runs and the loop ends.
    std::memset(row + a, 2, size_t(f - a));
    runs.push_back(Run{a, py, f});
    // Only columns [a, f) are searched, so the fill does not cross diagonally.
    if (py > 0) starts(row - w, a, f, up);
    else up.clear();
    if (py + 1 < h) starts(row + w, a, f, dn);
    else dn.clear();
    size_t i = 0, j = 0;
    while (i < up.size() || j < dn.size()) {
      if (j == dn.size() || (i < up.size() && up[i] <= dn[j])) stack.emplace_back(up[i++], py - 1);
      else stack.emplace_back(dn[j++], py + 1);
    }
  }
  return runs;
}

}  // namespace tarn
