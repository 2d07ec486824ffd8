#pragma once
// The font files embedded in the program at build time: the interface faces
// and the captions of text strokes are drawn from these bytes.
#include <cstdint>
#include <span>

namespace tarn {

std::span<const uint8_t> sansBytes();
std::span<const uint8_t> sansBoldBytes();
std::span<const uint8_t> jpBytes();

}  // namespace tarn
