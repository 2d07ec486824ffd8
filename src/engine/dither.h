#pragma once
// Reducing a picture to a fixed palette: the standard 256-colour Plan 9
// palette and Floyd-Steinberg error diffusion onto it.
#include <array>
#include <cstdint>
#include <vector>

#include "codec/image.h"

namespace tarn {

// The Plan 9 colour map (black first, white last), opaque.
const std::array<RGBA, 256>& plan9Palette();
// The nearest Plan 9 entry to an opaque colour (squared RGB distance, the
// first entry on ties).
uint8_t nearestPlan9(int r, int g, int b);
// The picture's colours (taken as opaque) diffused onto the Plan 9 palette
// with Floyd-Steinberg weights, rows top first, left to right.
std::vector<uint8_t> ditherPlan9(const Image& im);

}  // namespace tarn
