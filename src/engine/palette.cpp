/*
 * Builds a fixed 256-colour table once and maps colours to the nearest entry of a given palette.
 * indices() looks up a run of equal pixels once, index() probes a hash table, and only a miss
 * reaches the linear scan in search(). Lookups write to the table, so threads sharing one instance
 * need a lock.
 */
#include "engine/palette.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace tarn {

const std::array<RGBA, 256>& plan9() {
  static const std::array<RGBA, 256> map = [] {
    std::array<RGBA, 256> c{};
    // j starts at v - r, so the 16 entries of a block are rotated; the mask below wraps it, and r
    // = 1, v = 0 starts at slot 31.
    for (int r = 0, i = 0; r < 4; r++)
      for (int v = 0; v < 4; v++, i += 16)
        for (int g = 0, j = v - r; g < 4; g++)
          for (int b = 0; b < 4; b++, j++) {
            int den = std::max(r, std::max(g, b));
            RGBA e{0, 0, 0, 255};
            // Greys are handled apart, since den would divide by zero.
            if (den == 0) {
              e.R = e.G = e.B = uint8_t(0x11 * v);
            } else {
              // The largest channel becomes num / den scaled by itself: den = 3, v = 3 gives num =
              // 255, so a component of 1 maps to 85 and 3 to 255.
              int num = 17 * (4 * den + v);
              e.R = uint8_t(r * num / den), e.G = uint8_t(g * num / den), e.B = uint8_t(b * num / den);
            }
            c[size_t(i + (j & 0x0F))] = e;
          }
    return c;
  }();
  return map;
}

namespace {
// Lies above the 8-bit index and 32-bit colour, so transparent black at index 0 still differs from
// an empty slot.
constexpr uint64_t kUsed = uint64_t(1) << 40;
uint32_t key(RGBA c) { return uint32_t(c.R) | uint32_t(c.G) << 8 | uint32_t(c.B) << 16 | uint32_t(c.A) << 24; }
size_t hashOf(uint32_t k) { return size_t((uint64_t(k) * 0x9E3779B97F4A7C15ull) >> 32); }
}  // namespace

// The slot count must stay a power of two, because probing masks with size - 1.
NearestColour::NearestColour(std::vector<RGBA> p) : palette(std::move(p)), slots_(4096, 0) {}

uint8_t NearestColour::search(RGBA c) const {
  int best = 0;
  int64_t bestD = INT64_MAX;
  for (size_t i = 0; i < palette.size(); i++) {
    const RGBA& e = palette[i];
    int64_t dr = int(c.R) - e.R, dg = int(c.G) - e.G, db = int(c.B) - e.B, da = int(c.A) - e.A;
    int64_t d = dr * dr + dg * dg + db * db + da * da;
    if (d < bestD) bestD = d, best = int(i);
  }
  return uint8_t(best);
}

void NearestColour::grow() {
  std::vector<uint64_t> old(slots_.size() * 2, 0);
  old.swap(slots_);
  const size_t m = slots_.size() - 1;
  for (uint64_t s : old) {
    if (!(s & kUsed)) continue;
    // The cast drops the used bit; stored colours are distinct, so reinsertion needs no
    // comparison.
    size_t h = hashOf(uint32_t(s >> 8)) & m;
    while (slots_[h] & kUsed) h = (h + 1) & m;
    slots_[h] = s;
  }
}

uint8_t NearestColour::index(RGBA c) {
  const uint32_t k = key(c);
  const size_t m = slots_.size() - 1;
  size_t h = hashOf(k) & m;
  for (; slots_[h] & kUsed; h = (h + 1) & m)
    if (uint32_t(slots_[h] >> 8) == k) return uint8_t(slots_[h]);
  const uint8_t i = search(c);
  slots_[h] = kUsed | uint64_t(k) << 8 | i;
  // Keeps at least half the slots empty so that probing ends; 4096 slots double at the 2049th
  // colour.
  if (++used_ * 2 > slots_.size()) grow();
  return i;
}

void NearestColour::indices(const uint8_t* px, size_t n, uint8_t* out) {
  // Pictures have long runs of one colour: a run costs one lookup.
  uint32_t prev = 0;
  uint8_t at = 0;
  for (size_t i = 0; i < n; i++, px += 4) {
    uint32_t k;
    std::memcpy(&k, px, 4);
    // The i == 0 test is needed because the initial prev of 0 is also a possible pixel.
    if (i == 0 || k != prev) {
      at = index({px[0], px[1], px[2], px[3]});
      prev = k;
    }
    out[i] = at;
  }
}

}  // namespace tarn
