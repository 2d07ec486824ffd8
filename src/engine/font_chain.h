#pragma once
// Which embedded font draws a character. A text is drawn in its own face
// (the sans faces, or the Japanese face for text at or above U+3000); a
// character that face lacks comes from the first of the fonts behind it that
// has it, so every character the face has looks as it always did. One that
// no font has is the face's own missing-glyph box, and a default-ignorable
// one (a joiner, a variation selector) is nothing at all.
#include <cstdint>
#include <span>

namespace tarn {

enum class FontId : uint8_t { sans, sansBold, jp, cjk, symbols };
inline constexpr int kFontCount = 5;

std::span<const uint8_t> fontBytes(FontId f);

// The fonts tried, in order, for a character the face of font f lacks.
std::span<const FontId> fallbacks(FontId f);

// Default-ignorable code points: joiners, variation selectors, bidi
// controls, fillers and tags, drawn as nothing when the face lacks them.
bool ignorable(char32_t c);

}  // namespace tarn
