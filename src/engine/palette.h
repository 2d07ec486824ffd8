#pragma once
// Paletted output: the standard 256-colour Plan 9 palette and the mapping of
// colours to their nearest palette entry, remembered per colour.
#include <array>
#include <cstdint>
#include <vector>

#include "codec/image.h"

namespace tarn {

// The Plan 9 colour map (rgbv): 4 x 4 x 4 x 4 steps of red, green, blue and
// value, in the standard order.
const std::array<RGBA, 256>& plan9();

// The nearest entry of a palette in RGBA (squared distance, the first entry
// on ties), remembered for every colour looked up.
struct NearestColour {
  std::vector<RGBA> palette;
  explicit NearestColour(std::vector<RGBA> p);
  uint8_t index(RGBA c);
  // index() of n RGBA pixels into out.
  void indices(const uint8_t* px, size_t n, uint8_t* out);

 private:
  std::vector<uint64_t> slots_;  // open addressing: colour << 8 | index, with bit 40 set when used
  size_t used_ = 0;
  uint8_t search(RGBA c) const;
  void grow();
};

}  // namespace tarn
