// The separable blend modes and the compositing of one layer onto the page.
#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>

#include "engine/compose.h"
#include "engine/compose_kernel.h"
#include "engine/over_kernel.h"
#include "engine/raster.h"

// The blend arithmetic is exact only when every product is rounded on its own.
#if defined(__GNUC__) && !defined(__clang__) && defined(__FMA__)
#pragma GCC optimize("fp-contract=off")
#endif

namespace tarn {

namespace {

template <int M>
inline double mixT(double b, double s) {
  if constexpr (M == 1) {
    return s * b;
  } else if constexpr (M == 2) {
    return s + b - s * b;
  } else if constexpr (M == 3) {
    return b <= 0.5 ? 2 * b * s : 1 - 2 * (1 - b) * (1 - s);
  } else if constexpr (M == 4) {
    if (s <= 0.5) return b - (1 - 2 * s) * b * (1 - b);
    double d = b <= 0.25 ? ((16 * b - 12) * b + 4) * b : std::sqrt(b);
    return b + (2 * s - 1) * (d - b);
  } else if constexpr (M == 5) {
    return s <= 0.5 ? 2 * s * b : 1 - 2 * (1 - s) * (1 - b);
  } else if constexpr (M == 6) {
    return std::min(s, b);
  } else if constexpr (M == 7) {
    return std::max(s, b);
  } else if constexpr (M == 8) {
    return std::fabs(b - s);
  } else if constexpr (M == 9) {
    return s + b - 2 * b * s;
  } else if constexpr (M == 10) {
    return std::min(1.0, s + b);
  } else if constexpr (M == 11) {
    if (b == 0) return 0;
    if (s >= 1) return 1;
    return std::min(1.0, b / (1 - s));
  } else if constexpr (M == 12) {
    if (b >= 1) return 1;
    if (s == 0) return 0;
    return 1 - std::min(1.0, (1 - b) / s);
  } else {
    return s;
  }
}

template <int M>
inline uint8_t channel(double sa, double osa, double da, double oda, int sc, int Sa, int dc, int Da) {
  double s = double(sc) / double(Sa);
  double c = Da > 0 ? mixT<M>(double(dc) / double(Da), s) : s;
  double v = (c * da + s * oda) * 255 * sa + double(dc) * osa;
  return uint8_t(std::clamp<int64_t>(roundHalfAway(v), 0, 255));
}

inline uint8_t alphaOf(double sa, double osa, double da) {
  return uint8_t(std::clamp<int64_t>(roundHalfAway((da * osa + sa) * 255), 0, 255));
}

template <int M>
void composeSpan(const Blender& b, uint8_t* d, const uint8_t* s, size_t n) {
  const uint8_t* lut = b.lut.get();
  for (size_t i = 0; i < n; i++, d += 4, s += 4) {
    int Sa = s[3];
    if (Sa == 0) continue;
    int Da = d[3];
    if (Sa == 255 && Da == 255) {
      d[0] = lut[s[0] << 8 | d[0]];
      d[1] = lut[s[1] << 8 | d[1]];
      d[2] = lut[s[2] << 8 | d[2]];
      d[3] = b.opaqueAlpha[255];
      continue;
    }
    double sa = b.sa[Sa], osa = b.osa[Sa];
    double da = double(Da) / 255, oda = 1 - da;
    d[0] = channel<M>(sa, osa, da, oda, s[0], Sa, d[0], Da);
    d[1] = channel<M>(sa, osa, da, oda, s[1], Sa, d[1], Da);
    d[2] = channel<M>(sa, osa, da, oda, s[2], Sa, d[2], Da);
    d[3] = Da == 255 ? b.opaqueAlpha[Sa] : alphaOf(sa, osa, da);
  }
}

template <int M>
std::shared_ptr<const uint8_t[]> buildLut(double sa, double osa) {
  std::shared_ptr<uint8_t[]> t(new uint8_t[65536]);
  for (int sc = 0; sc < 256; sc++)
    for (int dc = 0; dc < 256; dc++) t[size_t(sc << 8 | dc)] = channel<M>(sa, osa, 1.0, 0.0, sc, 255, dc, 255);
  return t;
}

using SpanFn = void (*)(const Blender&, uint8_t*, const uint8_t*, size_t);
using LutFn = std::shared_ptr<const uint8_t[]> (*)(double, double);

template <int... M>
constexpr std::array<SpanFn, sizeof...(M)> spans(std::integer_sequence<int, M...>) {
  return {&composeSpan<M>...};
}
template <int... M>
constexpr std::array<LutFn, sizeof...(M)> luts(std::integer_sequence<int, M...>) {
  return {&buildLut<M>...};
}
// Index 13 stands for every mode outside 1..12 (the source shows through).
constexpr auto spanFns = spans(std::make_integer_sequence<int, 14>{});
constexpr auto lutFns = luts(std::make_integer_sequence<int, 14>{});

int modeIndex(int m) { return m >= 1 && m <= 12 ? m : 13; }

// Opaque-on-opaque tables are costly to build and reused by every render of
// the same mode and opacity, so the last few are kept.
std::shared_ptr<const uint8_t[]> cachedLut(int m, int n, double sa, double osa) {
  struct Entry { int m = -1, n = -1; std::shared_ptr<const uint8_t[]> t; };
  static std::array<Entry, 16> cache;
  static size_t next = 0;
  static std::mutex lock;
  std::lock_guard g(lock);
  for (auto& e : cache)
    if (e.m == m && e.n == n) return e.t;
  Entry& e = cache[next++ % cache.size()];
  e = {m, n, lutFns[size_t(m)](sa, osa)};
  return e.t;
}

}  // namespace

double mix(int m, double b, double s) {
  switch (m) {
    case 1: return mixT<1>(b, s);
    case 2: return mixT<2>(b, s);
    case 3: return mixT<3>(b, s);
    case 4: return mixT<4>(b, s);
    case 5: return mixT<5>(b, s);
    case 6: return mixT<6>(b, s);
    case 7: return mixT<7>(b, s);
    case 8: return mixT<8>(b, s);
    case 9: return mixT<9>(b, s);
    case 10: return mixT<10>(b, s);
    case 11: return mixT<11>(b, s);
    case 12: return mixT<12>(b, s);
    default: return s;
  }
}

Blender makeBlender(int m, int n) {
  Blender b;
  b.m = m;
  b.n = n;
  if (m == 0) {
    b.coverage = n == 100 ? 255 : std::clamp(n * 255 / 100, 0, 255);
    b.none = b.coverage == 0;
    return b;
  }
  b.none = n == 0;
  if (b.none) return b;
  for (int a = 0; a < 256; a++) {
    b.sa[a] = double(n * a) / 25500;
    b.osa[a] = 1 - b.sa[a];
    b.opaqueAlpha[a] = alphaOf(b.sa[a], b.osa[a], 1.0);
  }
  b.lut = cachedLut(modeIndex(m), n, b.sa[255], b.osa[255]);
  return b;
}

void blendRows(const Blender& b, Image& dst, const Image& src, int y0, int y1) {
  if (b.none) return;
  int w = std::min(dst.w, src.w);
  y0 = std::max(y0, 0);
  y1 = std::min({y1, dst.h, src.h});
  if (w <= 0 || y1 <= y0) return;
  // Same-width images are contiguous: run the band as one span.
  bool flat = dst.w == src.w;
  int rows = flat ? 1 : y1 - y0;
  size_t len = flat ? size_t(w) * size_t(y1 - y0) : size_t(w);
  for (int k = 0; k < rows; k++) {
    uint8_t* d = dst.row(y0 + k);
    const uint8_t* s = src.row(y0 + k);
    if (b.m != 0)
      spanFns[size_t(modeIndex(b.m))](b, d, s, len);
    else if (b.coverage == 255)
      overSpan(d, s, len);
    else
      overSpanCoverage(d, s, len, b.coverage);
  }
}

void blend(Image& dst, const Image& src, int n) { blendRows(makeBlender(0, n), dst, src, 0, dst.h); }

void compose(Image& dst, const Image& src, int m, int n) {
  if (m == 0) return blend(dst, src, n);
  if (n == 0) return;
  blendRows(makeBlender(m, n), dst, src, 0, dst.h);
}

}  // namespace tarn
