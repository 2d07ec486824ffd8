#pragma once
// The font files embedded in the program at build time: the interface faces
// and the captions of text strokes are drawn from these bytes.
#include <cstdint>
#include <span>

namespace tarn {

std::span<const uint8_t> sansBytes();
std::span<const uint8_t> sansBoldBytes();
std::span<const uint8_t> jpBytes();
// Behind the two: Hangul, the rest of JIS X 0208 / X 0213 and the CJK
// symbols (Noto Sans CJK), then signs and emoji in plain outlines (Symbola).
std::span<const uint8_t> cjkBytes();
std::span<const uint8_t> symbolBytes();

}  // namespace tarn
