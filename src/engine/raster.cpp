/*
 * Fills, copies, scales and composites RGBA images whose colours are premultiplied by alpha. The
 * image-level functions clip first and then pass rows to the span kernels, or the whole buffer
 * when sizes match. A span runs through the widest available vector loop, and narrower loops
 * finish what is left. The paths must round alike, so that premultiplied input gives the same
 * bytes whichever loop handles a pixel.
 */
#include "engine/raster.h"

#include <algorithm>
#include <cstring>

#include "engine/over_kernel.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#endif

namespace tarn {

namespace {

inline void overPixel(uint8_t* d, const uint8_t* s) {
  // With s = 100, alpha 128 and d = 200, the destination keeps 200 * 127 / 255, rounded to 100,
  // and the result is 200. The cap matters only when a colour exceeds its alpha.
  uint32_t ia = 255 - s[3];
  for (int c = 0; c < 4; c++) d[c] = uint8_t(std::min<uint32_t>(255, s[c] + div255(d[c] * ia)));
}

// Alpha is scaled along with the colours, which keeps the pixel premultiplied for overPixel().
inline void overPixelCoverage(uint8_t* d, const uint8_t* s, uint32_t cov) {
  uint8_t t[4];
  for (int c = 0; c < 4; c++) t[c] = uint8_t(div255(s[c] * cov));
  overPixel(d, t);
}

// A rectangle wholly outside comes back inverted, so callers test emptyRect() before using its
// size.
IRect clipTo(IRect r, int w, int h) {
  r.x0 = std::max(r.x0, 0);
  r.y0 = std::max(r.y0, 0);
  r.x1 = std::min(r.x1, w);
  r.y1 = std::min(r.y1, h);
  return r;
}

#if defined(__SSE2__)
// d * (255 - a) / 255 + s on 8 premultiplied 16-bit channels (two pixels).
inline __m128i overHalf(__m128i s16, __m128i d16) {
  // Copies the alpha word of each pixel over its four channels; the XOR below then turns a into
  // 255 - a.
  __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s16, 0xFF), 0xFF);
  __m128i ia = _mm_xor_si128(a, _mm_set1_epi16(0xFF));
  __m128i t = _mm_add_epi16(_mm_mullo_epi16(d16, ia), _mm_set1_epi16(128));
  // The high half of a product with 257 is the same rounding as div255(); the sum before it peaks
  // at 65153 and fits 16 unsigned bits. Only the scaled destination is returned: callers add the
  // source themselves.
  return _mm_mulhi_epu16(t, _mm_set1_epi16(257));
}
// Scales source channels by coverage with the rounding of div255(), matching overPixelCoverage().
inline __m128i scaleHalf(__m128i s16, __m128i cov) {
  __m128i t = _mm_add_epi16(_mm_mullo_epi16(s16, cov), _mm_set1_epi16(128));
  return _mm_mulhi_epu16(t, _mm_set1_epi16(257));
}
#endif

}  // namespace

#if defined(__GNUC__) && defined(__x86_64__)
// The target attribute lets this one function use AVX2 while the rest of the file is built for the
// baseline, so it may be called only after avx2() returns true.
#define TARN_AVX2 1
// Eight pixels at a time where the processor has AVX2.
__attribute__((target("avx2"))) static size_t overSpanAvx2(uint8_t* d, const uint8_t* s, size_t n) {
  const __m256i amask = _mm256_set1_epi32(int(0xFF000000u));
  const __m256i zero = _mm256_setzero_si256();
  const __m256i ff = _mm256_set1_epi16(0xFF), half = _mm256_set1_epi16(128), k257 = _mm256_set1_epi16(257);
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i * 4));
    // Eight fully transparent pixels leave the destination as it is.
    if (_mm256_testz_si256(sv, amask)) continue;
    __m256i* dp = reinterpret_cast<__m256i*>(d + i * 4);
    // Eight opaque pixels replace the destination, so it need not be read.
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_and_si256(sv, amask), amask)) == -1) {
      _mm256_storeu_si256(dp, sv);
      continue;
    }
    __m256i dv = _mm256_loadu_si256(dp);
    // Unpacking works within each 128-bit half, and so does the packing at the end, so the pixels
    // return to their order without a permute.
    __m256i slo = _mm256_unpacklo_epi8(sv, zero), shi = _mm256_unpackhi_epi8(sv, zero);
    __m256i alo = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(slo, 0xFF), 0xFF);
    __m256i ahi = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(shi, 0xFF), 0xFF);
    __m256i lo = _mm256_mullo_epi16(_mm256_unpacklo_epi8(dv, zero), _mm256_xor_si256(alo, ff));
    __m256i hi = _mm256_mullo_epi16(_mm256_unpackhi_epi8(dv, zero), _mm256_xor_si256(ahi, ff));
    lo = _mm256_mulhi_epu16(_mm256_add_epi16(lo, half), k257);
    hi = _mm256_mulhi_epu16(_mm256_add_epi16(hi, half), k257);
    // The saturating add plays the part of the min() in overPixel().
    _mm256_storeu_si256(dp, _mm256_adds_epu8(_mm256_packus_epi16(lo, hi), sv));
  }
  // The count of pixels done, a multiple of 8, tells overSpan() where to go on.
  return i;
}
#endif

static bool avx2Allowed = true;

bool avx2() {
#if defined(TARN_AVX2)
  // The processor is asked once, and the init call must come before the query. The switch is read
  // on each call, so allowAvx2() takes effect at the next span.
  static const bool has = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
  return has && avx2Allowed;
#else
  return false;
#endif
}

void allowAvx2(bool on) { avx2Allowed = on; }

void overSpan(uint8_t* d, const uint8_t* s, size_t n) {
  size_t i = 0;
#if defined(TARN_AVX2)
  // With AVX2 on, a span of 15 pixels takes 8 here, 4 in the SSE2 loop and 3 in the scalar tail.
  if (avx2()) i = overSpanAvx2(d, s, n);
#endif
#if defined(__SSE2__)
  const __m128i amask = _mm_set1_epi32(int(0xFF000000u));
  const __m128i zero = _mm_setzero_si128();
  for (; i + 4 <= n; i += 4) {
    __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i * 4));
    __m128i a = _mm_and_si128(sv, amask);
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(a, zero)) == 0xFFFF) continue;
    __m128i* dp = reinterpret_cast<__m128i*>(d + i * 4);
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(a, amask)) == 0xFFFF) {
      _mm_storeu_si128(dp, sv);
      continue;
    }
    __m128i dv = _mm_loadu_si128(dp);
    __m128i lo = overHalf(_mm_unpacklo_epi8(sv, zero), _mm_unpacklo_epi8(dv, zero));
    __m128i hi = overHalf(_mm_unpackhi_epi8(sv, zero), _mm_unpackhi_epi8(dv, zero));
    _mm_storeu_si128(dp, _mm_adds_epu8(_mm_packus_epi16(lo, hi), sv));
  }
#endif
  // Takes the pixels left over, or the whole span where no vector loop is built.
  for (; i < n; i++)
    if (s[i * 4 + 3]) overPixel(d + i * 4, s + i * 4);
}

void overSpanCoverage(uint8_t* d, const uint8_t* s, size_t n, int coverage) {
  uint32_t cov = uint32_t(std::clamp(coverage, 0, 255));
  size_t i = 0;
#if defined(__SSE2__)
  const __m128i amask = _mm_set1_epi32(int(0xFF000000u));
  const __m128i zero = _mm_setzero_si128();
  const __m128i cv = _mm_set1_epi16(short(cov));
  for (; i + 4 <= n; i += 4) {
    __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i * 4));
    // There is no shortcut for opaque pixels as in overSpan(), because coverage makes them
    // translucent.
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(sv, amask), zero)) == 0xFFFF) continue;
    __m128i* dp = reinterpret_cast<__m128i*>(d + i * 4);
    __m128i dv = _mm_loadu_si128(dp);
    __m128i slo = scaleHalf(_mm_unpacklo_epi8(sv, zero), cv);
    __m128i shi = scaleHalf(_mm_unpackhi_epi8(sv, zero), cv);
    // overHalf() must see the scaled source, since its alpha decides how much destination remains.
    // Opaque 255 at coverage 128 over 100 gives 128 + 50 = 178. The 16-bit sum cannot overflow,
    // and the final pack caps it at 255.
    __m128i lo = _mm_add_epi16(overHalf(slo, _mm_unpacklo_epi8(dv, zero)), slo);
    __m128i hi = _mm_add_epi16(overHalf(shi, _mm_unpackhi_epi8(dv, zero)), shi);
    _mm_storeu_si128(dp, _mm_packus_epi16(lo, hi));
  }
#endif
  for (; i < n; i++)
    if (s[i * 4 + 3]) overPixelCoverage(d + i * 4, s + i * 4, cov);
}

void fill(Image& dst, RGBA c) { fillRect(dst, {0, 0, dst.w, dst.h}, c); }

// Replaces pixels without blending, so a translucent colour must already be premultiplied if the
// image is composited later.
void fillRect(Image& dst, IRect r, RGBA c) {
  r = clipTo(r, dst.w, dst.h);
  if (r.emptyRect()) return;
  uint8_t* first = dst.at(r.x0, r.y0);
  for (int x = 0; x < r.dx(); x++) first[x * 4] = c.R, first[x * 4 + 1] = c.G, first[x * 4 + 2] = c.B, first[x * 4 + 3] = c.A;
  // The first row serves as the pattern for the rows below it.
  for (int y = r.y0 + 1; y < r.y1; y++) std::memcpy(dst.at(r.x0, y), first, size_t(r.dx()) * 4);
}

// Clipping the shifted source box keeps both reads and writes inside their images: dx = -10 with a
// 100-wide source and a 60-wide target copies source columns 10 to 69. The images must be
// distinct, as memcpy does not allow overlap.
void copyOnto(Image& dst, const Image& src, int dx, int dy) {
  IRect r = clipTo({dx, dy, dx + src.w, dy + src.h}, dst.w, dst.h);
  if (r.emptyRect()) return;
  for (int y = r.y0; y < r.y1; y++)
    std::memcpy(dst.at(r.x0, y), src.at(r.x0 - dx, y - dy), size_t(r.dx()) * 4);
}

void over(Image& dst, const Image& src) {
  if (dst.w == src.w && dst.h == src.h) {
    // Equal sizes let the whole buffer go as one span, which relies on rows being stored without
    // padding.
    overSpan(dst.px.data(), src.px.data(), size_t(dst.w) * size_t(dst.h));
    return;
  }
  overRect(dst, src, {0, 0, dst.w, dst.h});
}

void overCoverage(Image& dst, const Image& src, int coverage) {
  if (coverage <= 0) return;
  // Full coverage goes to over() for its opaque shortcut; below that, only the top left area
  // common to both images is blended.
  if (coverage >= 255) return over(dst, src);
  int w = std::min(dst.w, src.w), h = std::min(dst.h, src.h);
  for (int y = 0; y < h; y++) overSpanCoverage(dst.row(y), src.row(y), size_t(w), coverage);
}

void overRect(Image& dst, const Image& src, IRect r) {
  // Source and target use the same coordinates, so the rectangle is clipped to both.
  r = clipTo(r, std::min(dst.w, src.w), std::min(dst.h, src.h));
  if (r.emptyRect()) return;
  for (int y = r.y0; y < r.y1; y++) overSpan(dst.at(r.x0, y), src.at(r.x0, y), size_t(r.dx()));
}

// Bilinear resampling with pixel centres aligned, 8-bit fractional weights.
void scaleInto(Image& dst, const Image& src, IRect r) {
  if (src.w <= 0 || src.h <= 0 || r.emptyRect()) return;
  // Only the visible part is computed, but positions are still measured from r, so clipping does
  // not shift the picture.
  IRect c = clipTo(r, dst.w, dst.h);
  if (c.emptyRect()) return;
  const int64_t rw = r.dx(), rh = r.dy();
  std::vector<int> x0s(size_t(c.dx())), fxs(size_t(c.dx()));
  for (int x = c.x0; x < c.x1; x++) {
    // Source position in 1/256 pixel: ((x - r.x0 + 0.5) * sw / rw - 0.5) * 256.
    int64_t u = ((2 * (x - r.x0) + 1) * int64_t(src.w) * 128) / rw - 128;
    // Halving a width of 100 to 50 puts the first output at u = 128, midway between source pixels
    // 0 and 1. When enlarging, the edges fall outside the source and are clamped to its border
    // pixels.
    u = std::clamp<int64_t>(u, 0, int64_t(src.w - 1) * 256);
    x0s[size_t(x - c.x0)] = int(u >> 8);
    fxs[size_t(x - c.x0)] = int(u & 255);
  }
  for (int y = c.y0; y < c.y1; y++) {
    int64_t v = ((2 * (y - r.y0) + 1) * int64_t(src.h) * 128) / rh - 128;
    v = std::clamp<int64_t>(v, 0, int64_t(src.h - 1) * 256);
    int sy = int(v >> 8), fy = int(v & 255);
    // The last row serves as its own neighbour, which keeps the read inside the image.
    int sy1 = std::min(sy + 1, src.h - 1);
    const uint8_t* r0 = src.row(sy);
    const uint8_t* r1 = src.row(sy1);
    uint8_t* out = dst.at(c.x0, y);
    // (top (256 - fy) + bot fy + 32768) >> 16 per channel, with top and bot
    // the horizontal blends of the two rows. Both blends are 16-bit pair
    // products (madd); top and bot, up to 65280, are split into their high
    // and low bytes so the vertical blend is two more, recombined exactly.
    const __m128i zero = _mm_setzero_si128(), low = _mm_set1_epi32(255), half = _mm_set1_epi32(32768);
    // Each lane holds the pair 256 - fy and fy, in the order in which madd meets the top and
    // bottom values.
    const __m128i wy = _mm_set1_epi32(int(uint32_t(256 - fy) | uint32_t(fy) << 16));
    for (int x = 0; x < c.dx(); x++, out += 4) {
      int sx = x0s[size_t(x)], fx = fxs[size_t(x)];
      int sx1 = std::min(sx + 1, src.w - 1);
      int32_t p00, p01, p10, p11;
      std::memcpy(&p00, r0 + sx * 4, 4);
      std::memcpy(&p01, r0 + sx1 * 4, 4);
      std::memcpy(&p10, r1 + sx * 4, 4);
      std::memcpy(&p11, r1 + sx1 * 4, 4);
      const __m128i wx = _mm_set1_epi32(int(uint32_t(256 - fx) | uint32_t(fx) << 16));
      // Interleaving puts the left and right values of a channel side by side, so one madd yields
      // left * (256 - fx) + right * fx for all four channels.
      const __m128i a = _mm_unpacklo_epi8(_mm_unpacklo_epi8(_mm_cvtsi32_si128(p00), _mm_cvtsi32_si128(p01)), zero);
      const __m128i b = _mm_unpacklo_epi8(_mm_unpacklo_epi8(_mm_cvtsi32_si128(p10), _mm_cvtsi32_si128(p11)), zero);
      const __m128i top = _mm_madd_epi16(a, wx), bot = _mm_madd_epi16(b, wx);
      // The split is needed because madd reads signed 16-bit words, and a blend can reach 255 *
      // 256 = 65280.
      const __m128i hi = _mm_or_si128(_mm_srli_epi32(top, 8), _mm_slli_epi32(_mm_srli_epi32(bot, 8), 16));
      const __m128i lo = _mm_or_si128(_mm_and_si128(top, low), _mm_slli_epi32(_mm_and_si128(bot, low), 16));
      // The high-byte part regains its factor of 256 by the shift; the total stays below 2^24,
      // well within a 32-bit lane.
      __m128i v = _mm_add_epi32(_mm_slli_epi32(_mm_madd_epi16(hi, wy), 8), _mm_madd_epi16(lo, wy));
      v = _mm_srli_epi32(_mm_add_epi32(v, half), 16);
      v = _mm_packs_epi32(v, v);
      const int32_t px = _mm_cvtsi128_si32(_mm_packus_epi16(v, v));
      std::memcpy(out, &px, 4);
    }
  }
}

void scaleNearest(Image& dst, const Image& src, IRect r) {
  if (src.w <= 0 || src.h <= 0 || r.emptyRect()) return;
  IRect c = clipTo(r, dst.w, dst.h);
  if (c.emptyRect()) return;
  const int64_t rw = r.dx(), rh = r.dy();
  std::vector<int> xs(size_t(c.dx()));
  // Takes the source pixel under each output centre: 4 columns shrunk to 2 use columns 1 and 3. As
  // 2 * (x - r.x0) + 1 is less than 2 * rw, the index stays below src.w without a clamp.
  for (int x = c.x0; x < c.x1; x++) xs[size_t(x - c.x0)] = int(((2 * (x - r.x0) + 1) * int64_t(src.w)) / (2 * rw));
  for (int y = c.y0; y < c.y1; y++) {
    int sy = int(((2 * (y - r.y0) + 1) * int64_t(src.h)) / (2 * rh));
    const uint8_t* row = src.row(sy);
    uint8_t* out = dst.at(c.x0, y);
    for (int x = 0; x < c.dx(); x++, out += 4) std::memcpy(out, row + xs[size_t(x)] * 4, 4);
  }
}

}  // namespace tarn
