#pragma once
// Row kernels of premultiplied "over", shared by the raster primitives and
// the compositor (which runs them band by band).
#include <cstddef>
#include <cstdint>

namespace tarn {

// Exact round(x / 255) for 0 <= x <= 65025.
inline uint32_t div255(uint32_t x) { return ((x + 128) * 257) >> 16; }

// The processor runs the AVX2 kernels (and they are allowed: the tests
// switch them off to check the baseline kernels).
bool avx2();
void allowAvx2(bool on);

// n pixels of s over d, full coverage.
void overSpan(uint8_t* d, const uint8_t* s, size_t n);
// n pixels of s over d through a uniform coverage 1..254.
void overSpanCoverage(uint8_t* d, const uint8_t* s, size_t n, int coverage);

}  // namespace tarn
