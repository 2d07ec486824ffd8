// The embedded pictures (cmake/EmbedAssets.cmake), decoded once.
#include "ui/assets.h"

#include "codec/codec.h"

extern "C" {
extern const uint8_t tarn_cover_art[], tarn_cover_art_end[];
extern const uint8_t tarn_mascot[], tarn_mascot_end[];
}

namespace tarn {

namespace {

// A picture that fails to decode becomes a default Image instead of an error, so card() checks the
// cover art's size before cutting from it.
Image decoded(std::span<const uint8_t> bytes) {
  auto im = codec::decode(bytes);
  return im ? std::move(*im) : Image();
}

}  // namespace

std::span<const uint8_t> coverArtBytes() { return {tarn_cover_art, tarn_cover_art_end}; }
std::span<const uint8_t> mascotBytes() { return {tarn_mascot, tarn_mascot_end}; }

const Image& coverArt() {
  // Initialised by the first call only, and the reference stays valid until the program exits.
  static const Image im = decoded(coverArtBytes());
  return im;
}

const Image& mascot() {
  static const Image im = decoded(mascotBytes());
  return im;
}

}  // namespace tarn
