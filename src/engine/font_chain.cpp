#include "engine/font_chain.h"

#include "engine/font_data.h"

namespace tarn {

std::span<const uint8_t> fontBytes(FontId f) {
  switch (f) {
    case FontId::sans: return sansBytes();
    case FontId::sansBold: return sansBoldBytes();
    case FontId::jp: return jpBytes();
    case FontId::cjk: return cjkBytes();
    case FontId::symbols: return symbolBytes();
  }
  return {};
}

std::span<const FontId> fallbacks(FontId f) {
  // The other of the two faces first (the sans face has the Latin letters
  // the Japanese face lacks, the Japanese face the circled numbers, shapes
  // and arrows the sans face lacks), then the rest of the CJK face, then signs.
  static constexpr FontId behindSans[] = {FontId::jp, FontId::cjk, FontId::symbols};
  static constexpr FontId behindJp[] = {FontId::sans, FontId::cjk, FontId::symbols};
  switch (f) {
    case FontId::sans:
    case FontId::sansBold: return behindSans;
    case FontId::jp: return behindJp;
    default: return {};
  }
}

bool ignorable(char32_t u) {
  return u == 0x00AD || u == 0x034F || u == 0x061C || (u >= 0x115F && u <= 0x1160) || (u >= 0x17B4 && u <= 0x17B5) ||
         (u >= 0x180B && u <= 0x180F) || (u >= 0x200B && u <= 0x200F) || (u >= 0x202A && u <= 0x202E) ||
         (u >= 0x2060 && u <= 0x206F) || u == 0x3164 || (u >= 0xFE00 && u <= 0xFE0F) || u == 0xFEFF ||
         u == 0xFFA0 || (u >= 0xFFF0 && u <= 0xFFF8) || (u >= 0x1BCA0 && u <= 0x1BCA3) ||
         (u >= 0x1D173 && u <= 0x1D17A) || (u >= 0xE0000 && u <= 0xE0FFF);
}

}  // namespace tarn
