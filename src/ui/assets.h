#pragma once
// The program's own embedded pictures, decoded on first use: the default
// cover art (1254 x 1254 WebP) and the mascot sprite (115 x 116 PNG).
#include <cstdint>
#include <span>

#include "codec/image.h"

namespace tarn {

std::span<const uint8_t> coverArtBytes();
std::span<const uint8_t> mascotBytes();

// The decoded pictures, premultiplied; kept after the first call.
const Image& coverArt();
const Image& mascot();

}  // namespace tarn
