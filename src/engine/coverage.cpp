// Coverage rows of text glyphs: a uniform premultiplied colour over the
// pixels, each pixel at its own coverage.
#include <algorithm>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/raster.h"

namespace tarn {

namespace {

// Premultiplied colour c over d at coverage a.
inline void blend(uint8_t* d, RGBA c, unsigned a) {
  unsigned sa = (c.A * a + 127) / 255;
  const uint8_t src[4] = {c.R, c.G, c.B, c.A};
  for (int k = 0; k < 4; k++) {
    unsigned v = (src[k] * a + 127) / 255 + (d[k] * (255 - sa) + 127) / 255;
    d[k] = uint8_t(std::min(v, 255u));
  }
}

#if defined(__SSE2__)
// (x + 127) / 255 in each 16-bit lane, for x up to 255 * 255.
inline __m128i div255(__m128i x) {
  x = _mm_add_epi16(x, _mm_set1_epi16(128));
  return _mm_srli_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), 8);
}

// Two pixels of dst (16-bit lanes) under src at their coverages a.
inline __m128i blend2(__m128i dst, __m128i src, __m128i a) {
  const __m128i put = div255(_mm_mullo_epi16(src, a));
  const __m128i sa = _mm_shufflehi_epi16(_mm_shufflelo_epi16(put, 0xFF), 0xFF);
  return _mm_add_epi16(put, div255(_mm_mullo_epi16(dst, _mm_sub_epi16(_mm_set1_epi16(255), sa))));
}
#endif

}  // namespace

void overCoverageRows(uint8_t* d, size_t dstride, const uint8_t* cov, size_t cstride, int n, int rows, RGBA c) {
#if defined(__SSE2__)
  // Text is mostly empty or fully covered: four pixels at a time, skipping
  // empty runs and storing an opaque colour where all four are covered.
  const __m128i zero = _mm_setzero_si128();
  const __m128i src = _mm_setr_epi16(c.R, c.G, c.B, c.A, c.R, c.G, c.B, c.A);
  uint32_t solid;
  std::memcpy(&solid, &c, 4);
  const bool opaque = c.A == 255;
  // Four pixels px under the four coverage bytes of a4.
  auto four = [&](__m128i px, uint32_t a4) {
    if (a4 == 0xFFFFFFFFu && opaque) return _mm_set1_epi32(int(solid));
    // Each coverage byte spread over its pixel's four 16-bit lanes.
    const __m128i a8 = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(a4)), zero);
    const __m128i a16 = _mm_unpacklo_epi16(a8, a8);
    const __m128i lo = blend2(_mm_unpacklo_epi8(px, zero), src, _mm_unpacklo_epi32(a16, a16));
    const __m128i hi = blend2(_mm_unpackhi_epi8(px, zero), src, _mm_unpackhi_epi32(a16, a16));
    return _mm_packus_epi16(lo, hi);
  };
  for (int y = 0; y < rows; y++, d += dstride, cov += cstride) {
    int i = 0;
    for (; i + 4 <= n; i += 4) {
      uint32_t a4;
      std::memcpy(&a4, cov + i, 4);
      if (a4 == 0) continue;
      __m128i* p = reinterpret_cast<__m128i*>(d + size_t(i) * 4);
      _mm_storeu_si128(p, four(_mm_loadu_si128(p), a4));
    }
    // The last one to three pixels as a group of four whose missing pixels
    // have no coverage, loaded and stored at their own width.
    const int rest = n - i;
    if (rest == 0) continue;
    uint8_t* p = d + size_t(i) * 4;
    uint32_t a4 = cov[i];
    if (rest > 1) a4 |= uint32_t(cov[i + 1]) << 8;
    if (rest > 2) a4 |= uint32_t(cov[i + 2]) << 16;
    if (a4 == 0) continue;
    uint32_t third = 0;
    if (rest == 3) std::memcpy(&third, p + 8, 4);
    __m128i px;
    if (rest == 1) {
      uint32_t one;
      std::memcpy(&one, p, 4);
      px = _mm_cvtsi32_si128(int(one));
    } else {
      px = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), _mm_cvtsi32_si128(int(third)));
    }
    const __m128i out = four(px, a4);
    if (rest == 1) {
      const uint32_t one = uint32_t(_mm_cvtsi128_si32(out));
      std::memcpy(p, &one, 4);
      continue;
    }
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p), out);
    if (rest == 3) {
      third = uint32_t(_mm_cvtsi128_si32(_mm_srli_si128(out, 8)));
      std::memcpy(p + 8, &third, 4);
    }
  }
#else
  for (int y = 0; y < rows; y++, d += dstride, cov += cstride)
    for (int i = 0; i < n; i++)
      if (unsigned a = cov[i]) blend(d + size_t(i) * 4, c, a);
#endif
}

void overCoverageRow(uint8_t* d, const uint8_t* cov, int n, RGBA c) { overCoverageRows(d, 0, cov, 0, n, 1, c); }

}  // namespace tarn
