/*
 * Turns one row of a dab into pixel changes, in steps that dab.cpp chains. Distances to the dab
 * centre become coverages in 0..1, the brush texture turns those into integer weights 0..255, and
 * the weights either lay ink over the pixels or, for erasers, become factors that scale them down.
 * The vector loops handle a leading part of the row and return or keep the index reached, and
 * narrower loops finish from there. Each width must give the same values, or the picture would
 * depend on the processor and the row length.
 */
#include "engine/dab_rows.h"

#include <cmath>
#include <emmintrin.h>
#include <immintrin.h>

#include "engine/noise.h"
#include "engine/over_kernel.h"

namespace tarn {

namespace {

// Four columns at a time with the same operations in the same order as the
// scalar formula, so the values are identical (the square root is exact in
// both).
__attribute__((target("avx2"))) int rowCoverageAvx2(double x, double dy2, double r, int lo, int n, double* f) {
  // Enabling fma for this function could let the compiler fuse the multiply and add below, which
  // rounds once instead of twice and could break the match with the scalar loop.
  const __m256d vr = _mm256_set1_pd(0.5 + r), vdy2 = _mm256_set1_pd(dy2), one = _mm256_set1_pd(1);
  const __m256d zero = _mm256_setzero_pd(), vx = _mm256_set1_pd(x), half = _mm256_set1_pd(0.5), step = _mm256_set1_pd(4);
  // Column numbers are small whole numbers, so stepping them by 4 as doubles is exact and no error
  // builds up along the row.
  __m256d col = _mm256_setr_pd(lo, lo + 1, lo + 2, lo + 3);
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    __m256d dx = _mm256_sub_pd(_mm256_sub_pd(vx, col), half);
    __m256d v = _mm256_sub_pd(vr, _mm256_sqrt_pd(_mm256_add_pd(_mm256_mul_pd(dx, dx), vdy2)));
    _mm256_storeu_pd(f + i, _mm256_min_pd(_mm256_max_pd(v, zero), one));
    col = _mm256_add_pd(col, step);
  }
  // The count done is a multiple of four; the caller resumes at this index.
  return i;
}

// inkRow eight pixels at a time: each 128-bit half holds four pixels, as
// in the SSE2 loop.
__attribute__((target("avx2"))) int inkRowAvx2(uint8_t* px, const uint16_t* m, int n, RGBA ink) {
  // The fourth lane is 255, not ink.A, so alpha goes through the colour formula and moves towards
  // opaque.
  const __m256i inkv = _mm256_setr_epi16(ink.R, ink.G, ink.B, 255, ink.R, ink.G, ink.B, 255, ink.R, ink.G, ink.B, 255,
                                         ink.R, ink.G, ink.B, 255);
  const __m256i c255 = _mm256_set1_epi16(255), c127 = _mm256_set1_epi16(127), magic = _mm256_set1_epi16(short(0x8081));
  const __m256i zero = _mm256_setzero_si256();
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    __m256i raw = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(px + 4 * i));
    __m256i lo = _mm256_unpacklo_epi8(raw, zero), hi = _mm256_unpackhi_epi8(raw, zero);
    __m128i m8 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(m + i));
    // Each weight is copied into its pixel's four lanes. The unpacking above works within 128-bit
    // halves, so lo holds pixels 0, 1, 4, 5 and hi holds 2, 3, 6, 7; alo and ahi must follow that
    // order.
    __m128i p03 = _mm_unpacklo_epi16(m8, m8), p47 = _mm_unpackhi_epi16(m8, m8);
    __m256i alo = _mm256_setr_m128i(_mm_unpacklo_epi32(p03, p03), _mm_unpacklo_epi32(p47, p47));
    __m256i ahi = _mm256_setr_m128i(_mm_unpackhi_epi32(p03, p03), _mm_unpackhi_epi32(p47, p47));
    // The largest sum is 255 * 255 + 127 = 65152, which fits an unsigned 16-bit lane as long as m
    // is at most 255.
    __m256i tlo = _mm256_add_epi16(_mm256_add_epi16(_mm256_mullo_epi16(inkv, alo), _mm256_mullo_epi16(lo, _mm256_sub_epi16(c255, alo))), c127);
    __m256i thi = _mm256_add_epi16(_mm256_add_epi16(_mm256_mullo_epi16(inkv, ahi), _mm256_mullo_epi16(hi, _mm256_sub_epi16(c255, ahi))), c127);
    // Ink 200 at weight 64 over 100 gives 12800 + 19100 + 127 = 32027, and the multiply and shifts
    // yield 125, the same as 32027 / 255 rounded down.
    __m256i qlo = _mm256_srli_epi16(_mm256_mulhi_epu16(tlo, magic), 7), qhi = _mm256_srli_epi16(_mm256_mulhi_epu16(thi, magic), 7);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(px + 4 * i), _mm256_packus_epi16(qlo, qhi));
  }
  return i;
}

// m = trunc(255 (a w + b) f), or 0 where w < cut, with w the noise value of
// bits: four pixels at a time with the scalar formula's operations in its order.
__attribute__((target("avx2"))) int noiseCoverageAvx2(const uint32_t* bits, const double* f, int n, double cut, double a,
                                                      double b, uint16_t* m) {
  const __m256d scale = _mm256_set1_pd(0.000030517578125), one = _mm256_set1_pd(1.0), vcut = _mm256_set1_pd(cut);
  const __m256d va = _mm256_set1_pd(a), vb = _mm256_set1_pd(b), k255 = _mm256_set1_pd(255);
  const __m256i evens = _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6);
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    __m256d w = _mm256_sub_pd(_mm256_mul_pd(_mm256_cvtepi32_pd(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bits + i))), scale), one);
    __m256d h = _mm256_mul_pd(_mm256_add_pd(_mm256_mul_pd(va, w), vb), _mm256_loadu_pd(f + i));
    // Truncates towards zero, as the int conversion in byteCoverage does.
    __m128i q = _mm256_cvttpd_epi32(_mm256_mul_pd(k255, h));
    // The comparison leaves 64-bit masks but q has 32-bit lanes, so the even halves of the masks
    // are gathered into the low four lanes.
    __m256i skip = _mm256_permutevar8x32_epi32(_mm256_castpd_si256(_mm256_cmp_pd(w, vcut, _CMP_LT_OQ)), evens);
    q = _mm_andnot_si128(_mm256_castsi256_si128(skip), q);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(m + i), _mm_packs_epi32(q, q));
  }
  return i;
}

// Low 32 bits of the lane products (SSE2 has no 32-bit multiply).
inline __m128i mul32(__m128i a, __m128i b) {
  // The multiply reads only lanes 0 and 2; shifting both inputs brings lanes 1 and 3 into its
  // reach. The low halves of the four products are then interleaved back into order.
  __m128i even = _mm_mul_epu32(a, b);
  __m128i odd = _mm_mul_epu32(_mm_srli_epi64(a, 32), _mm_srli_epi64(b, 32));
  return _mm_unpacklo_epi32(_mm_shuffle_epi32(even, _MM_SHUFFLE(0, 0, 2, 0)), _mm_shuffle_epi32(odd, _MM_SHUFFLE(0, 0, 2, 0)));
}

// Hashes eight consecutive keys at a time and returns how many were written. The constants and
// shifts must stay equal to those of the two loops in noiseBits, or the texture would change
// partway along a row.
__attribute__((target("avx2"))) int noiseBitsAvx2(uint32_t base, int n, uint32_t* out) {
  const __m256i k1 = _mm256_set1_epi32(int(0x9E3779B9u)), k2 = _mm256_set1_epi32(int(0x7FEB352Du));
  const __m256i low = _mm256_set1_epi32(0xFFFF), eight = _mm256_set1_epi32(8);
  __m256i key = _mm256_add_epi32(_mm256_set1_epi32(int(base)), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    __m256i h = _mm256_mullo_epi32(key, k1);
    h = _mm256_xor_si256(h, _mm256_srli_epi32(h, 16));
    h = _mm256_mullo_epi32(h, k2);
    h = _mm256_xor_si256(h, _mm256_srli_epi32(h, 15));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_and_si256(h, low));
    key = _mm256_add_epi32(key, eight);
  }
  return i;
}

// The 16 bits of noise(key) that set its value, for keys base .. base + n - 1
// (taken modulo 2^32, as noise takes them).
void noiseBits(uint32_t base, int n, uint32_t* out) {
  int i = avx2() ? noiseBitsAvx2(base, n, out) : 0;
  const __m128i k1 = _mm_set1_epi32(int(0x9E3779B9u)), k2 = _mm_set1_epi32(int(0x7FEB352Du));
  const __m128i low = _mm_set1_epi32(0xFFFF), four = _mm_set1_epi32(4);
  // Starts at the first key the wide loop left, so the sequence continues without a gap or a
  // repeat.
  __m128i key = _mm_add_epi32(_mm_set1_epi32(int(base + uint32_t(i))), _mm_setr_epi32(0, 1, 2, 3));
  for (; i + 4 <= n; i += 4) {
    __m128i h = mul32(key, k1);
    h = _mm_xor_si128(h, _mm_srli_epi32(h, 16));
    h = mul32(h, k2);
    h = _mm_xor_si128(h, _mm_srli_epi32(h, 15));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_and_si128(h, low));
    key = _mm_add_epi32(key, four);
  }
  for (; i < n; i++) {
    uint32_t h = base + uint32_t(i);
    h *= 0x9E3779B9u;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    out[i] = h & 0xFFFFu;
  }
}

// noise() from its 16 bits, as noise computes it.
inline double noiseValue(uint32_t bits) { return double(bits) * 0.000030517578125 - 1.0; }

// The key base of a row: noise(l + a k + b Seed) for l = lo, modulo 2^32.
inline uint32_t rowKey(int lo, int k, uint32_t a, const Stroke& s, uint32_t b) {
  // The column has factor 1, so the keys of a row are consecutive and noiseBits can simply count
  // up from here. With lo = 10, k = 2, a = 761, b = 31 and Seed = 1 the base is 10 + 1522 + 31 =
  // 1563. Unsigned wrapping keeps the low 32 bits of the full sum.
  return uint32_t(lo) + a * uint32_t(k) + b * uint32_t(uint64_t(s.Seed));
}

// Truncation means only a full coverage of 1 reaches 255: 0.5 gives 127, and anything below 1/255
// gives 0 and leaves the pixel alone.
inline uint16_t byteCoverage(double h) { return uint16_t(int(255 * h)); }

// The textures that scale the coverage by a line in the noise value and
// skip below a cut: m = w < cut ? 0 : trunc(255 (a w + b) f).
void noiseCoverage(const uint32_t* bits, const double* f, int n, double cut, double a, double b, uint16_t* m) {
  int i = avx2() ? noiseCoverageAvx2(bits, f, n, cut, a, b, m) : 0;
  for (; i < n; i++) {
    double w = noiseValue(bits[i]);
    m[i] = w < cut ? 0 : byteCoverage((a * w + b) * f[i]);
  }
}

}  // namespace

// Coverage is 0.5 + r minus the distance from the pixel centre to the dab centre, held to 0..1.
// With r = 3, dy2 = 0 and x = 10.2, column 13 lies 3.3 away and gets 0.2. A hard dab makes that 0,
// since it gives 1 from 0.5 upwards and 0 below.
void rowCoverage(double x, double dy2, double r, bool hard, int lo, int n, double* f) {
  int i = 0;
  if (!hard) {
    if (avx2()) i = rowCoverageAvx2(x, dy2, r, lo, n, f);
    const __m128d vr = _mm_set1_pd(0.5 + r), vdy2 = _mm_set1_pd(dy2), one = _mm_set1_pd(1), zero = _mm_setzero_pd();
    const __m128d vx = _mm_set1_pd(x), half = _mm_set1_pd(0.5), step = _mm_set1_pd(2);
    __m128d col = _mm_setr_pd(lo + i, lo + i + 1);
    for (; i + 2 <= n; i += 2) {
      __m128d dx = _mm_sub_pd(_mm_sub_pd(vx, col), half);
      __m128d v = _mm_sub_pd(vr, _mm_sqrt_pd(_mm_add_pd(_mm_mul_pd(dx, dx), vdy2)));
      _mm_storeu_pd(f + i, _mm_min_pd(_mm_max_pd(v, zero), one));
      col = _mm_add_pd(col, step);
    }
  }
  // Finishes what the vector loops left; a hard dab skipped them, so its whole row is computed
  // here.
  for (; i < n; i++) {
    double dx = x - (lo + i) - 0.5;
    double v = 0.5 + r - std::sqrt(dx * dx + dy2);
    if (hard) v = v < 0.5 ? 0 : 1;
    f[i] = v <= 0 ? 0 : (v > 1 ? 1 : v);
  }
}

// Fills m with the weights of row k, 0 where the texture skips a pixel. On false m is not written,
// and the caller must paint the row pixel by pixel. The factors, cuts and noise keys repeat those
// of texture in dab.cpp and must change together with them. n may be at most 256, the size of
// bits.
bool textureRow(const Stroke& s, int k, int lo, int n, const double* f, double v, uint16_t* m) {
  uint32_t bits[256];
  auto plain = [&](double c) {
    for (int i = 0; i < n; i++) m[i] = byteCoverage(c * f[i]);
  };
  // Erasers take the coverage itself; their texture is in the keep factor.
  if (s.Erase) {
    for (int i = 0; i < n; i++) m[i] = byteCoverage(f[i]);
    return true;
  }
  switch (s.Brush) {
    case 1:
      noiseBits(rowKey(lo, k, 3191, s, 981), n, bits);
      noiseCoverage(bits, f, n, -0.56, 0.08, 0.15, m);
      return true;
    case 2: plain(0.11); return true;
    case 3:
      for (int i = 0; i < n; i++) m[i] = (lo + i + k) % 8 <= 1 ? byteCoverage(f[i]) : 0;
      return true;
    case 4: {
      int b = k % 7 - 3;
      // Dots of radius 2 in cells of 7 by 7 pixels. The column offset a runs from -3 to 3 and
      // wraps, which saves a remainder per pixel; it needs lo to be non-negative to start in that
      // range.
      for (int i = 0, a = lo % 7 - 3; i < n; i++, a = a == 3 ? -3 : a + 1) m[i] = a * a + b * b <= 4 ? byteCoverage(f[i]) : 0;
      return true;
    }
    case 5:
      // (0 w + 1) f is f itself.
      noiseBits(rowKey(lo, k, 7043, s, 17), n, bits);
      noiseCoverage(bits, f, n, 0.68, 0, 1, m);
      return true;
    case 10: case 14:
      noiseBits(rowKey(lo, k, 761, s, 31), n, bits);
      if (s.Brush == 10) noiseCoverage(bits, f, n, -0.82, 0.16, 0.23, m);
      else noiseCoverage(bits, f, n, -0.26, 0.21, 0.36, m);
      return true;
    case 12:
      noiseBits(rowKey(lo, k, 761, s, 31), n, bits);
      // Noise breaks up only the soft rim: fully covered pixels stay solid, so a hard dab has no
      // gaps.
      for (int i = 0; i < n; i++) m[i] = (noiseValue(bits[i]) < -0.8 && f[i] < 1) ? 0 : byteCoverage(f[i]);
      return true;
    case 11: plain(0.35 * v + 0.08); return true;
    // Brush 13 depends on the dab's centre and radius, which are not passed in, and brush 17 on a
    // wave value per pixel.
    case 13: case 17: return false;
    case 15: plain(0.18); return true;
    case 18: plain(0.5); return true;
    default:
      for (int i = 0; i < n; i++) m[i] = byteCoverage(f[i]);
      return true;
  }
}

// Replaces the weights in m by keep factors, where 255 leaves a pixel unchanged. Pixels protected
// by the stencil or alpha lock must therefore be set to 0 before this call; a 0 written afterwards
// would erase them completely.
void eraserKeep(const Stroke& s, int k, int lo, int n, uint16_t* m) {
  if (s.Brush != 16) {
    for (int i = 0; i < n; i++) m[i] = uint16_t(255 - m[i]);
    return;
  }
  uint32_t bits[256];
  noiseBits(rowKey(lo, k, 761, s, 31), n, bits);
  // Brush 16 erases at a quarter of the strength, so a full weight of 255 keeps 255 - 63 = 192,
  // and the noise leaves some pixels untouched.
  for (int i = 0; i < n; i++) m[i] = noiseValue(bits[i]) < -0.68 ? 255 : uint16_t(255 - m[i] / 4);
}

// t / 255 = (t * 0x8081) >> 23 for every 16-bit t: the sums below stay
// under 2^16.
void inkRow(uint8_t* px, const uint16_t* m, int n, RGBA ink) {
  int i = avx2() ? inkRowAvx2(px, m, n, ink) : 0;
  const __m128i inkv = _mm_setr_epi16(ink.R, ink.G, ink.B, 255, ink.R, ink.G, ink.B, 255);
  const __m128i c255 = _mm_set1_epi16(255), c127 = _mm_set1_epi16(127), magic = _mm_set1_epi16(short(0x8081));
  const __m128i zero = _mm_setzero_si128();
  for (; i + 4 <= n; i += 4) {
    __m128i raw = _mm_loadu_si128(reinterpret_cast<const __m128i*>(px + 4 * i));
    __m128i lo = _mm_unpacklo_epi8(raw, zero), hi = _mm_unpackhi_epi8(raw, zero);
    __m128i pairs = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(m + i));
    pairs = _mm_unpacklo_epi16(pairs, pairs);
    __m128i alo = _mm_unpacklo_epi32(pairs, pairs), ahi = _mm_unpackhi_epi32(pairs, pairs);
    __m128i tlo = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(inkv, alo), _mm_mullo_epi16(lo, _mm_sub_epi16(c255, alo))), c127);
    __m128i thi = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(inkv, ahi), _mm_mullo_epi16(hi, _mm_sub_epi16(c255, ahi))), c127);
    __m128i qlo = _mm_srli_epi16(_mm_mulhi_epu16(tlo, magic), 7), qhi = _mm_srli_epi16(_mm_mulhi_epu16(thi, magic), 7);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(px + 4 * i), _mm_packus_epi16(qlo, qhi));
  }
  // Same formula for the last pixels. A weight of 0 returns the old value, since (255 * p + 127) /
  // 255 is p.
  const uint32_t c[4] = {ink.R, ink.G, ink.B, 255};
  for (; i < n; i++)
    for (int ch = 0; ch < 4; ch++) px[4 * i + ch] = uint8_t((c[ch] * m[i] + px[4 * i + ch] * (255u - m[i]) + 127) / 255);
}

// Scales colour and alpha alike by b / 255, rounding down with no 127 added, unlike inkRow: 200 at
// factor 192 becomes 150. A factor of 255 gives back the exact value, so kept pixels do not fade
// under repeated dabs.
void keepRow(uint8_t* px, const uint16_t* b, int n) {
  int i = 0;
  const __m128i magic = _mm_set1_epi16(short(0x8081)), zero = _mm_setzero_si128();
  for (; i + 4 <= n; i += 4) {
    __m128i raw = _mm_loadu_si128(reinterpret_cast<const __m128i*>(px + 4 * i));
    // One factor fills the four lanes of its pixel, two pixels to a register.
    __m128i blo = _mm_unpacklo_epi64(_mm_set1_epi16(short(b[i])), _mm_set1_epi16(short(b[i + 1])));
    __m128i bhi = _mm_unpacklo_epi64(_mm_set1_epi16(short(b[i + 2])), _mm_set1_epi16(short(b[i + 3])));
    __m128i tlo = _mm_mullo_epi16(_mm_unpacklo_epi8(raw, zero), blo), thi = _mm_mullo_epi16(_mm_unpackhi_epi8(raw, zero), bhi);
    __m128i qlo = _mm_srli_epi16(_mm_mulhi_epu16(tlo, magic), 7), qhi = _mm_srli_epi16(_mm_mulhi_epu16(thi, magic), 7);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(px + 4 * i), _mm_packus_epi16(qlo, qhi));
  }
  for (; i < n; i++)
    for (int ch = 0; ch < 4; ch++) px[4 * i + ch] = uint8_t(px[4 * i + ch] * uint32_t(b[i]) / 255);
}

}  // namespace tarn
