// The separable blend modes and the compositing of one layer onto the page.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <mutex>

#include "engine/compose.h"
#include "engine/compose_kernel.h"
#include "engine/over_kernel.h"
#include "engine/raster.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#endif

// The blend arithmetic is exact only when every product is rounded on its own.
#if defined(__GNUC__) && !defined(__clang__) && defined(__FMA__)
#pragma GCC optimize("fp-contract=off")
#endif

namespace tarn {

namespace {

// Works on straight colour from 0 to 1, with b the backdrop and s the source. The mode is a
// template argument, so the pixel loops carry no switch.
template <int M>
inline double mixT(double b, double s) {
  if constexpr (M == 1) {
    return s * b;
  } else if constexpr (M == 2) {
    return s + b - s * b;
  } else if constexpr (M == 3) {
    // Case 5 with the two colours swapped: here the backdrop picks the branch. For b = 0.25 and s
    // = 0.8 this gives 0.4, where case 5 gives 0.7.
    return b <= 0.5 ? 2 * b * s : 1 - 2 * (1 - b) * (1 - s);
  } else if constexpr (M == 4) {
    if (s <= 0.5) return b - (1 - 2 * s) * b * (1 - b);
    // The two curves meet at b = 0.25, where both give 0.5, so the tone has no step.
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
    // Tested before s, so a black backdrop stays black even under a full source. The next test
    // keeps the divisor 1 - s from being zero.
    if (b == 0) return 0;
    if (s >= 1) return 1;
    return std::min(1.0, b / (1 - s));
  } else if constexpr (M == 12) {
    // White stays white even at s = 0, and only then is s = 0 caught ahead of the division. For b
    // = 0.75 and s = 0.5 the result is 0.5.
    if (b >= 1) return 1;
    if (s == 0) return 0;
    return 1 - std::min(1.0, (1 - b) / s);
  } else {
    return s;
  }
}

// c / a for every byte pair, a > 0: the exact quotients the formula divides.
const double* quotients() {
  // Built once on first use and kept for the whole run. q + (a << 8) is the row for one alpha; row
  // 0 is all zeros, which avoids dividing by zero.
  static const double* t = [] {
    auto* q = new double[65536];
    for (int a = 0; a < 256; a++)
      for (int c = 0; c < 256; c++) q[a << 8 | c] = a ? double(c) / double(a) : 0.0;
    return q;
  }();
  return t;
}

// The clamp comes before the narrowing cast, so a sum past 255 saturates and does not wrap round
// to a dark value.
inline uint8_t clampRound(double v) { return uint8_t(std::clamp<int64_t>(roundHalfAway(v), 0, 255)); }

// One premultiplied result channel: the blended colour counts where the backdrop is present (da),
// the plain source where it is not (oda), and the old channel remains by osa. Sa must not be 0.
// Multiply at half opacity over an opaque pixel, with sc = dc = 128, gives 32.1 + 64, stored as
// 96.
template <int M>
inline uint8_t channel(double sa, double osa, double da, double oda, int sc, int Sa, int dc, int Da) {
  double s = double(sc) / double(Sa);
  double c = Da > 0 ? mixT<M>(double(dc) / double(Da), s) : s;
  return clampRound((c * da + s * oda) * 255 * sa + double(dc) * osa);
}

// The same for every mode: sa = 0.5 over da = 0.5 gives 0.75, stored as 191.
inline uint8_t alphaOf(double sa, double osa, double da) { return clampRound((da * osa + sa) * 255); }

// One pixel. Over an opaque backdrop da = 1 and 1 - da = 0, so
// c * da + s * (1 - da) is c itself and the shorter form rounds the same.
// Inputs are read into locals and the result stored as one word: byte
// stores may alias anything and defeat store forwarding.
static_assert(std::endian::native == std::endian::little, "pixels are read as little-endian words");

// Picks one of three paths by the two alphas. A source alpha of 0 would leave d as it was, so
// callers that skip such pixels only save time.
template <int M>
[[gnu::always_inline]] inline void composePixel(const Blender& b, const double* q, const uint8_t* lut, uint8_t* d,
                                                const uint8_t* s) {
  uint32_t sp, dp;
  std::memcpy(&sp, s, 4);
  std::memcpy(&dp, d, 4);
  const uint32_t Sa = sp >> 24, Da = dp >> 24;
  const uint32_t s0 = sp & 255, s1 = sp >> 8 & 255, s2 = sp >> 16 & 255;
  const uint32_t d0 = dp & 255, d1 = dp >> 8 & 255, d2 = dp >> 16 & 255;
  uint32_t r0, r1, r2, ra;
  // True only when both alphas are 255. The index order, source << 8 | backdrop, has to match
  // buildLut.
  if ((sp & dp) >> 24 == 255) {
    r0 = lut[s0 << 8 | d0];
    r1 = lut[s1 << 8 | d1];
    r2 = lut[s2 << 8 | d2];
    ra = b.opaqueAlpha[255];
  } else if (Da == 255) {
    // These are already scaled by the layer's opacity, while the quotient row below uses the raw
    // alpha, since that is what the channels were premultiplied by.
    const double sa = b.sa[Sa], osa = b.osa[Sa];
    const double* qs = q + (Sa << 8);
    const double* qd = q + (255 << 8);
    auto ch = [&](uint32_t sc, uint32_t dc) {
      double c = mixT<M>(qd[dc], qs[sc]);
      return uint32_t(clampRound(c * 255 * sa + double(dc) * osa));
    };
    r0 = ch(s0, d0), r1 = ch(s1, d1), r2 = ch(s2, d2);
    ra = b.opaqueAlpha[Sa];
  } else {
    const double sa = b.sa[Sa], osa = b.osa[Sa];
    const double da = double(Da) / 255, oda = 1 - da;
    const double* qs = q + (Sa << 8);
    const double* qd = q + (Da << 8);
    auto ch = [&](uint32_t sc, uint32_t dc) {
      double sv = qs[sc];
      double c = Da > 0 ? mixT<M>(qd[dc], sv) : sv;
      return uint32_t(clampRound((c * da + sv * oda) * 255 * sa + double(dc) * osa));
    };
    r0 = ch(s0, d0), r1 = ch(s1, d1), r2 = ch(s2, d2);
    ra = alphaOf(sa, osa, da);
  }
  uint32_t v = r0 | r1 << 8 | r2 << 16 | ra << 24;
  std::memcpy(d, &v, 4);
}

#if defined(__SSE2__)
// Four pixels of "plus" at full opacity over opaque pixels: per channel the
// formula reduces to min(src + dst, Sa + dst (255 - Sa) / 255), which the
// tests check for every valid pixel.
inline __m128i plusOverOpaque(__m128i sv, __m128i dv) {
  const __m128i zero = _mm_setzero_si128();
  auto half = [&](__m128i s16, __m128i d16) {
    __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s16, 0xFF), 0xFF);
    // Adding 128 and taking the high half of a product with 257 is a rounded division by 255. The
    // sum peaks at 255 * 255 + 128 = 65153, so it fits 16 unsigned bits. For dst 200 and alpha
    // 100, 31000 + 128 gives 122, and 222 once alpha is added.
    __m128i t = _mm_add_epi16(_mm_mullo_epi16(d16, _mm_xor_si128(a, _mm_set1_epi16(0xFF))), _mm_set1_epi16(128));
    return _mm_add_epi16(_mm_mulhi_epu16(t, _mm_set1_epi16(257)), a);
  };
  __m128i lo = half(_mm_unpacklo_epi8(sv, zero), _mm_unpacklo_epi8(dv, zero));
  __m128i hi = half(_mm_unpackhi_epi8(sv, zero), _mm_unpackhi_epi8(dv, zero));
  // The saturating add is the src + dst side of the minimum. In the alpha lane both sides are 255,
  // so the pixel stays opaque.
  return _mm_min_epu8(_mm_packus_epi16(lo, hi), _mm_adds_epu8(sv, dv));
}
#endif

#if defined(__GNUC__) && defined(__x86_64__)
#define TARN_AVX2 1
// "plus" at full opacity, eight pixels at a time; blocks that are not all
// valid source over opaque backdrop take the per-pixel formula.
__attribute__((target("avx2"))) size_t plusSpanAvx2(const Blender& b, const double* q, uint8_t* d, const uint8_t* s,
                                                    size_t n) {
  const __m256i amask = _mm256_set1_epi32(int(0xFF000000u));
  const __m256i zero = _mm256_setzero_si256();
  const __m256i ff = _mm256_set1_epi16(0xFF), half = _mm256_set1_epi16(128), k257 = _mm256_set1_epi16(257);
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const uint8_t* sp = s + i * 4;
    uint8_t* dp = d + i * 4;
    __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(sp));
    if (_mm256_testz_si256(sv, amask)) continue;
    __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dp));
    __m256i sa = _mm256_and_si256(sv, amask);
    __m256i a = _mm256_or_si256(sa, _mm256_srli_epi32(sa, 8));
    a = _mm256_or_si256(a, _mm256_srli_epi32(a, 16));
    bool opaque = _mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_and_si256(dv, amask), amask)) == -1;
    bool valid = _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_max_epu8(sv, a), a)) == -1;
    if (!opaque || !valid) {
      // One unsuitable pixel sends the whole block here, because the shortcut needs opaque
      // backdrops and channels within their alpha.
      for (int k = 0; k < 32; k += 4)
        if (sp[k + 3]) composePixel<10>(b, q, b.lut.get(), dp + k, sp + k);
      continue;
    }
    // Unpacking and the later packing both work within 128-bit halves, so the pixels come back in
    // their own order.
    __m256i alo = _mm256_unpacklo_epi8(a, zero), ahi = _mm256_unpackhi_epi8(a, zero);
    __m256i lo = _mm256_mullo_epi16(_mm256_unpacklo_epi8(dv, zero), _mm256_xor_si256(alo, ff));
    __m256i hi = _mm256_mullo_epi16(_mm256_unpackhi_epi8(dv, zero), _mm256_xor_si256(ahi, ff));
    lo = _mm256_add_epi16(_mm256_mulhi_epu16(_mm256_add_epi16(lo, half), k257), alo);
    hi = _mm256_add_epi16(_mm256_mulhi_epu16(_mm256_add_epi16(hi, half), k257), ahi);
    __m256i r = _mm256_min_epu8(_mm256_packus_epi16(lo, hi), _mm256_adds_epu8(sv, dv));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dp), r);
  }
  return i;
}
#endif

// Hands the index on from the widest loop to the narrowest: AVX2 blocks, SSE2 blocks of four, then
// single pixels, each starting where the one before stopped.
template <int M>
void composeSpan(const Blender& b, uint8_t* d, const uint8_t* s, size_t n) {
  const uint8_t* lut = b.lut.get();
  const double* q = quotients();
  size_t i = 0;
#if defined(TARN_AVX2)
  // The short form of plus holds only at opacity 100. The avx2() check must come first, as the
  // function is compiled for AVX2 whatever the build targets.
  if (M == 10 && b.n == 100 && avx2()) i = plusSpanAvx2(b, q, d, s, n);
#endif
#if defined(__SSE2__)
  const __m128i amask = _mm_set1_epi32(int(0xFF000000u));
  const __m128i zero = _mm_setzero_si128();
  const bool plus = M == 10 && b.n == 100;
  for (; i + 4 <= n; i += 4) {
    const uint8_t* sp = s + i * 4;
    uint8_t* dp = d + i * 4;
    if ((i & 15) == 0 && i + 16 <= n) {
      // Empty stretches are common: skip sixteen pixels at once.
      const __m128i* p = reinterpret_cast<const __m128i*>(sp);
      __m128i any = _mm_or_si128(_mm_or_si128(_mm_loadu_si128(p), _mm_loadu_si128(p + 1)),
                                 _mm_or_si128(_mm_loadu_si128(p + 2), _mm_loadu_si128(p + 3)));
      if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(any, amask), zero)) == 0xFFFF) {
        // The loop adds the other 4, making sixteen.
        i += 12;
        continue;
      }
    }
    __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sp));
    __m128i sa = _mm_and_si128(sv, amask);
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(sa, zero)) == 0xFFFF) continue;
    __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dp));
    bool dOpaque = _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(dv, amask), amask)) == 0xFFFF;
    if (plus && dOpaque) {
      // Valid premultiplied source: no channel above its alpha.
      __m128i a = _mm_or_si128(sa, _mm_srli_epi32(sa, 8));
      a = _mm_or_si128(a, _mm_srli_epi32(a, 16));
      if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(sv, a), a)) == 0xFFFF) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dp), plusOverOpaque(sv, dv));
        continue;
      }
    }
    for (int k = 0; k < 16; k += 4)
      if (sp[k + 3]) composePixel<M>(b, q, lut, dp + k, sp + k);
  }
#endif
  // At most three pixels remain here with SSE2; without it this loop does the whole span.
  for (; i < n; i++)
    if (s[i * 4 + 3]) composePixel<M>(b, q, lut, d + i * 4, s + i * 4);
}

// Both alphas are fixed at 255, so only the two channel bytes vary. sa is the layer's opacity as a
// fraction.
template <int M>
std::shared_ptr<const uint8_t[]> buildLut(double sa, double osa) {
  std::shared_ptr<uint8_t[]> t(new uint8_t[65536]);
  for (int sc = 0; sc < 256; sc++)
    for (int dc = 0; dc < 256; dc++) t[size_t(sc << 8 | dc)] = channel<M>(sa, osa, 1.0, 0.0, sc, 255, dc, 255);
  return t;
}

using SpanFn = void (*)(const Blender&, uint8_t*, const uint8_t*, size_t);
using LutFn = std::shared_ptr<const uint8_t[]> (*)(double, double);

// Turns the sequence into one function pointer per mode, so the mode number is the array index.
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

// Keeps any mode number inside the tables: 20 or -1 becomes 13. So does 0, but callers send mode 0
// down the plain over path first.
int modeIndex(int m) { return m >= 1 && m <= 12 ? m : 13; }

// Opaque-on-opaque tables are costly to build and reused by every render of
// the same mode and opacity, so the last few are kept.
std::shared_ptr<const uint8_t[]> cachedLut(int m, int n, double sa, double osa) {
  // sa and osa are not part of the key because makeBlender derives them from n alone. The starting
  // -1 matches no mode index.
  struct Entry { int m = -1, n = -1; std::shared_ptr<const uint8_t[]> t; };
  static std::array<Entry, 16> cache;
  static size_t next = 0;
  static std::mutex lock;
  // Held while a table is built, so two threads wanting the same one do not both build it.
  std::lock_guard g(lock);
  for (auto& e : cache)
    if (e.m == m && e.n == n) return e.t;
  // Slots are refilled in turn, without regard to use. A Blender still holding a replaced table
  // keeps it alive through its shared pointer.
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
    // Truncates and clamps: opacity 50 gives 127, and anything above 100 gives 255.
    b.coverage = n == 100 ? 255 : std::clamp(n * 255 / 100, 0, 255);
    b.none = b.coverage == 0;
    return b;
  }
  // Returned with its tables unfilled, so users must look at none first, as blendRows does.
  b.none = n == 0;
  if (b.none) return b;
  for (int a = 0; a < 256; a++) {
    // The product stays an integer, leaving a single rounded division: 50 * 255 / 25500 is exactly
    // 0.5.
    b.sa[a] = double(n * a) / 25500;
    b.osa[a] = 1 - b.sa[a];
    b.opaqueAlpha[a] = alphaOf(b.sa[a], b.osa[a], 1.0);
  }
  b.lut = cachedLut(modeIndex(m), n, b.sa[255], b.osa[255]);
  return b;
}

// Composites rows y0 up to but not including y1, with both images aligned at the top left and the
// range cut to what they share. Separate bands write separate rows, so render can take the page in
// pieces.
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
