#include "ui/blit.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tarn {

namespace {

// Swaps bytes 0 and 2 of each 32-bit pixel: red and blue change places,
// green and the fourth byte stay.
inline uint32_t swapRB(uint32_t p) {
  uint32_t rb = p & 0x00FF00FFu;
  return (p & 0xFF00FF00u) | (rb << 16) | (rb >> 16);
}

#if defined(__SSE2__)
inline __m128i swapRB(__m128i v) {
  const __m128i rbMask = _mm_set1_epi32(0x00FF00FF);
  __m128i rb = _mm_and_si128(v, rbMask);
  __m128i ga = _mm_andnot_si128(rbMask, v);
  return _mm_or_si128(ga, _mm_or_si128(_mm_slli_epi32(rb, 16), _mm_srli_epi32(rb, 16)));
}
#endif

}  // namespace

void rgbaToBgrx(const uint8_t* src, uint8_t* dst, size_t n) {
  size_t i = 0;
#if defined(__SSE2__)
  // Sixteen pixels a round: the copy is bound by memory, not by the shuffle.
  for (; i + 16 <= n; i += 16) {
    const __m128i* s = reinterpret_cast<const __m128i*>(src + i * 4);
    __m128i* d = reinterpret_cast<__m128i*>(dst + i * 4);
    __m128i a = _mm_loadu_si128(s), b = _mm_loadu_si128(s + 1);
    __m128i c = _mm_loadu_si128(s + 2), e = _mm_loadu_si128(s + 3);
    _mm_storeu_si128(d, swapRB(a));
    _mm_storeu_si128(d + 1, swapRB(b));
    _mm_storeu_si128(d + 2, swapRB(c));
    _mm_storeu_si128(d + 3, swapRB(e));
  }
#endif
  for (; i < n; i++) {
    uint32_t p;
    std::memcpy(&p, src + i * 4, 4);
    p = swapRB(p);
    std::memcpy(dst + i * 4, &p, 4);
  }
}

void screenToBgrx(const Image& im, std::vector<uint8_t>& out) {
  size_t n = size_t(im.w) * size_t(im.h);
  if (out.size() != n * 4) out.assign(n * 4, 0);
  if (n) rgbaToBgrx(im.px.data(), out.data(), n);
}

void screenToBgrxScaled(const Image& im, int scale, int w, int h, std::vector<uint8_t>& out) {
  if (scale == 1 && w == im.w && h == im.h) return screenToBgrx(im, out);
  w = std::max(w, 0), h = std::max(h, 0);
  size_t n = size_t(w) * size_t(h);
  if (out.size() != n * 4) out.assign(n * 4, 0);
  if (n == 0 || im.w <= 0 || im.h <= 0) return;
  const int cols = std::min(im.w, (w + scale - 1) / scale);  // source columns that reach the bitmap
  std::vector<uint32_t> line(static_cast<size_t>(cols));
  const size_t stride = size_t(w) * 4;
  for (int y = 0; y < h; y++) {
    uint8_t* dst = out.data() + size_t(y) * stride;
    int sy = std::min(y / scale, im.h - 1);
    if (y > 0 && sy == std::min((y - 1) / scale, im.h - 1)) {
      std::memcpy(dst, dst - stride, stride);  // the same source row as the row above
      continue;
    }
    rgbaToBgrx(im.row(sy), reinterpret_cast<uint8_t*>(line.data()), size_t(cols));
    int x = 0;
    for (int sx = 0; sx < cols; sx++)
      for (int k = 0; k < scale && x < w; k++) std::memcpy(dst + size_t(x++) * 4, &line[size_t(sx)], 4);
    for (; x < w; x++) std::memcpy(dst + size_t(x) * 4, &line[size_t(cols) - 1], 4);
  }
}

}  // namespace tarn
