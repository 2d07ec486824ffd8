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

namespace {

// One device row from a converted source row: each of its pixels `scale`
// times, the last one repeated to the row's end.
void expandRow(const uint32_t* line, int cols, int scale, int w, uint8_t* dst) {
  int x = 0;
  for (int sx = 0; sx < cols; sx++)
    for (int k = 0; k < scale && x < w; k++) std::memcpy(dst + size_t(x++) * 4, &line[sx], 4);
  for (; x < w; x++) std::memcpy(dst + size_t(x) * 4, &line[cols - 1], 4);
}

// At 2x the two device rows of a source row, straight from its RGBA pixels
// through the registers; the rest through the converted row.
void doubleRows(const uint8_t* src, uint32_t* line, int cols, int w, uint8_t* dst, uint8_t* second) {
  int x = 0, sx = 0;
#if defined(__SSE2__)
  // The last column stays for the converted row: it is the one repeated to the edge.
  for (; sx + 4 < cols && x + 8 <= w; sx += 4, x += 8) {
    __m128i v = swapRB(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + size_t(sx) * 4)));
    __m128i lo = _mm_unpacklo_epi32(v, v), hi = _mm_unpackhi_epi32(v, v);
    __m128i* d = reinterpret_cast<__m128i*>(dst + size_t(x) * 4);
    __m128i* e = reinterpret_cast<__m128i*>(second + size_t(x) * 4);
    _mm_storeu_si128(d, lo), _mm_storeu_si128(d + 1, hi);
    _mm_storeu_si128(e, lo), _mm_storeu_si128(e + 1, hi);
  }
#endif
  rgbaToBgrx(src + size_t(sx) * 4, reinterpret_cast<uint8_t*>(line), size_t(cols - sx));
  expandRow(line, cols - sx, 2, w - x, dst + size_t(x) * 4);
  std::memcpy(second + size_t(x) * 4, dst + size_t(x) * 4, size_t(w - x) * 4);
}

}  // namespace

void screenToBgrxScaled(const Image& im, int scale, int w, int h, std::vector<uint8_t>& out) {
  if (scale == 1 && w == im.w && h == im.h) return screenToBgrx(im, out);
  w = std::max(w, 0), h = std::max(h, 0);
  size_t n = size_t(w) * size_t(h);
  if (out.size() != n * 4) out.assign(n * 4, 0);
  if (n == 0 || im.w <= 0 || im.h <= 0) return;
  const int cols = std::min(im.w, (w + scale - 1) / scale);  // source columns that reach the bitmap
  std::vector<uint32_t> line(static_cast<size_t>(cols));
  const size_t stride = size_t(w) * 4;
  for (int sy = 0; sy < im.h && sy * scale < h; sy++) {
    // The device rows of this source row; the last one also fills what is left below.
    int y0 = sy * scale, y1 = sy == im.h - 1 ? h : std::min(h, y0 + scale);
    uint8_t* first = out.data() + size_t(y0) * stride;
    int y = y0 + 1;
    if (scale == 2 && y1 - y0 >= 2) {
      doubleRows(im.row(sy), line.data(), cols, w, first, first + stride);
      y++;
    } else {
      rgbaToBgrx(im.row(sy), reinterpret_cast<uint8_t*>(line.data()), size_t(cols));
      expandRow(line.data(), cols, scale, w, first);
    }
    for (; y < y1; y++) std::memcpy(out.data() + size_t(y) * stride, first, stride);
  }
}

}  // namespace tarn
