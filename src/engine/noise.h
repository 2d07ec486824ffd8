#pragma once
// Seeded integer hash and value noise: every texture and wobble of the
// program comes from these, so replay repeats them exactly.
#include <cstdint>

namespace tarn {

// 32-bit hash of key (taken modulo 2^32) mapped to [-1, 1).
inline double noise(int64_t key) {
  uint32_t h = uint32_t(uint64_t(key));
  h *= 0x9E3779B9u;
  h ^= h >> 16;
  h *= 0x7FEB352Du;
  h ^= h >> 15;
  return double(h & 0xFFFFu) * 0.000030517578125 - 1.0;
}

// One-dimensional value noise with smoothstep interpolation.
inline double wave(int64_t k, double s) {
  int64_t i = int64_t(s);
  double t = s - double(i);
  double tt = t * t * (3 - 2 * t);
  return (1 - tt) * noise(k + i) + tt * noise(k + i + 1);
}

}  // namespace tarn
