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
#endif

}  // namespace

void overCoverageRow(uint8_t* d, const uint8_t* cov, int n, RGBA c) {
  int i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i src = _mm_setr_epi16(c.R, c.G, c.B, c.A, c.R, c.G, c.B, c.A);
  for (; i + 2 <= n; i += 2) {
    const unsigned a0 = cov[i], a1 = cov[i + 1];
    if ((a0 | a1) == 0) continue;
    uint64_t px;
    std::memcpy(&px, d + size_t(i) * 4, 8);
    const __m128i dst = _mm_unpacklo_epi8(_mm_cvtsi64_si128(int64_t(px)), zero);
    const __m128i a = _mm_setr_epi16(short(a0), short(a0), short(a0), short(a0), short(a1), short(a1), short(a1),
                                     short(a1));
    const __m128i put = div255(_mm_mullo_epi16(src, a));
    const __m128i sa = _mm_shufflehi_epi16(_mm_shufflelo_epi16(put, 0xFF), 0xFF);
    const __m128i keep = div255(_mm_mullo_epi16(dst, _mm_sub_epi16(_mm_set1_epi16(255), sa)));
    px = uint64_t(_mm_cvtsi128_si64(_mm_packus_epi16(_mm_add_epi16(put, keep), zero)));
    std::memcpy(d + size_t(i) * 4, &px, 8);
  }
#endif
  for (; i < n; i++)
    if (unsigned a = cov[i]) blend(d + size_t(i) * 4, c, a);
}

}  // namespace tarn
