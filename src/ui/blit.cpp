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

namespace tarn {

namespace {

// One device column or row of the reduction: the image's pixel i0 with
// weight w / 256 and the next one, i1, with the rest.
struct Tap {
  int i0 = 0, i1 = 0;
  uint32_t w = 256;
};

// The taps of `device` pixels over `logical` image pixels at num / den.
// Device pixel d covers [d·den, d·den + den) in units of 1 / num logical
// pixel; image pixel j covers [j·num, j·num + num). With num >= den it
// meets at most two of them.
void makeTaps(std::vector<Tap>& taps, int device, int logical, const ViewScale& s) {
  taps.resize(size_t(device));
  for (int d = 0; d < device; d++) {
    int64_t t = int64_t(d) * s.den, j = t / s.num;
    Tap& tap = taps[size_t(d)];
    if (j >= logical) {
      tap = {logical - 1, logical - 1, 256};
      continue;
    }
    int64_t overlap = std::min((j + 1) * s.num, t + s.den) - t;
    tap.i0 = int(j);
    tap.i1 = int(std::min<int64_t>(j + 1, logical - 1));
    tap.w = uint32_t((overlap * 256 + s.den / 2) / s.den);
  }
}

// a · w/256 + b · (1 − w/256) for each byte, two bytes per multiply.
inline uint32_t mix(uint32_t a, uint32_t b, uint32_t w) {
  uint32_t v = 256 - w;
  uint32_t rb = (((a & 0x00FF00FFu) * w + (b & 0x00FF00FFu) * v + 0x00800080u) >> 8) & 0x00FF00FFu;
  uint32_t ga = ((((a >> 8) & 0x00FF00FFu) * w + ((b >> 8) & 0x00FF00FFu) * v + 0x00800080u)) & 0xFF00FF00u;
  return rb | ga;
}

// An image row reduced across into device pixels, converted to B, G, R, x.
void reduceRow(const uint8_t* src, const std::vector<Tap>& taps, uint32_t* dst) {
  const uint32_t* s = reinterpret_cast<const uint32_t*>(src);
  size_t x = 0, n = taps.size();
#if defined(__SSE2__)
  // Four device pixels a round. Each takes two neighbouring image pixels
  // (one 8-byte load), their channels side by side, multiplied by the two
  // weights and summed in one step. The last image column has no neighbour
  // to load: the rounds stop before the taps that reach it.
  const __m128i zero = _mm_setzero_si128(), half = _mm_set1_epi32(128);
  auto weigh = [&](const Tap& tap) {
    __m128i pair = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(s + tap.i0));  // a, b
    __m128i side = _mm_unpacklo_epi8(pair, _mm_srli_si128(pair, 4));                // a.c, b.c for each channel
    __m128i wv = _mm_set1_epi32(int(tap.w | ((256 - tap.w) << 16)));
    return _mm_srli_epi32(_mm_add_epi32(_mm_madd_epi16(_mm_unpacklo_epi8(side, zero), wv), half), 8);
  };
  size_t rounds = n;
  while (rounds > 0 && taps[rounds - 1].i1 == taps[rounds - 1].i0) rounds--;
  for (; x + 4 <= rounds; x += 4) {
    const Tap* t = &taps[x];
    __m128i v = _mm_packus_epi16(_mm_packs_epi32(weigh(t[0]), weigh(t[1])), _mm_packs_epi32(weigh(t[2]), weigh(t[3])));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x), swapRB(v));
  }
#endif
  for (; x < n; x++) {
    const Tap& t = taps[x];
    uint32_t a, b;
    std::memcpy(&a, s + t.i0, 4);
    if (t.w == 256) {
      dst[x] = swapRB(a);
      continue;
    }
    std::memcpy(&b, s + t.i1, 4);
    dst[x] = swapRB(mix(a, b, t.w));
  }
}

// Two reduced rows mixed down into one device row.
void mixRows(const uint32_t* a, const uint32_t* b, uint32_t w, size_t n, uint8_t* dst) {
  size_t x = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128(), half = _mm_set1_epi16(128);
  const __m128i wa = _mm_set1_epi16(int16_t(w)), wb = _mm_set1_epi16(int16_t(256 - w));
  for (; x + 4 <= n; x += 4) {
    __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + x));
    __m128i q = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + x));
    __m128i lo = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(p, zero), wa),
                                             _mm_mullo_epi16(_mm_unpacklo_epi8(q, zero), wb)),
                               half);
    __m128i hi = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(p, zero), wa),
                                             _mm_mullo_epi16(_mm_unpackhi_epi8(q, zero), wb)),
                               half);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x * 4),
                     _mm_packus_epi16(_mm_srli_epi16(lo, 8), _mm_srli_epi16(hi, 8)));
  }
#endif
  for (; x < n; x++) {
    uint32_t v = mix(a[x], b[x], w);
    std::memcpy(dst + x * 4, &v, 4);
  }
}

}  // namespace

void screenToBgrxAt(const Image& im, const ViewScale& s, int w, int h, uint8_t* dst, size_t stride) {
  if (w <= 0 || h <= 0 || im.w <= 0 || im.h <= 0) return;
  if (s.whole() || s.num < s.den) {
    // Blocks, each image row once and its device rows copied.
    const int scale = s.whole() ? s.draw : 1, cols = std::min(im.w, (w + scale - 1) / scale);
    std::vector<uint32_t> line(static_cast<size_t>(cols));
    for (int y = 0; y < h; y++) {
      const int sy = std::min(y / scale, im.h - 1);
      uint8_t* out = dst + size_t(y) * stride;
      if (y > 0 && std::min((y - 1) / scale, im.h - 1) == sy) {
        std::memcpy(out, out - stride, size_t(w) * 4);
        continue;
      }
      rgbaToBgrx(im.row(sy), reinterpret_cast<uint8_t*>(line.data()), size_t(cols));
      expandRow(line.data(), cols, scale, w, out);
    }
    return;
  }
  std::vector<Tap> across, down;
  makeTaps(across, w, im.w, s);
  makeTaps(down, h, im.h, s);
  // The reduced image rows, two at a time: device rows move down the image
  // at most one row per device row.
  std::vector<uint32_t> rows[2] = {std::vector<uint32_t>(size_t(w)), std::vector<uint32_t>(size_t(w))};
  int held[2] = {-1, -1};
  auto row = [&](int i) -> const uint32_t* {
    for (int k = 0; k < 2; k++)
      if (held[k] == i) return rows[k].data();
    int k = held[0] < held[1] ? 0 : 1;  // the older one
    reduceRow(im.row(i), across, rows[k].data());
    held[k] = i;
    return rows[k].data();
  };
  for (int y = 0; y < h; y++) {
    const Tap& t = down[size_t(y)];
    uint8_t* out = dst + size_t(y) * stride;
    if (t.w == 256) {
      std::memcpy(out, row(t.i0), size_t(w) * 4);
    } else {
      const uint32_t* a = row(t.i0);
      const uint32_t* b = row(t.i1);
      mixRows(a, b, t.w, size_t(w), out);
    }
  }
}

void screenToBgrxAt(const Image& im, const ViewScale& s, int w, int h, std::vector<uint8_t>& out) {
  if (s.whole() || s.num < s.den) return screenToBgrxScaled(im, s.whole() ? s.draw : 1, w, h, out);
  w = std::max(w, 0), h = std::max(h, 0);
  size_t n = size_t(w) * size_t(h);
  if (out.size() != n * 4) out.assign(n * 4, 0);
  if (n) screenToBgrxAt(im, s, w, h, out.data(), size_t(w) * 4);
}

}  // namespace tarn
