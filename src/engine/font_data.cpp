#include "engine/font_data.h"

extern "C" {
extern const uint8_t tarn_font_sans[], tarn_font_sans_end[];
extern const uint8_t tarn_font_sans_bold[], tarn_font_sans_bold_end[];
extern const uint8_t tarn_font_jp[], tarn_font_jp_end[];
extern const uint8_t tarn_font_cjk[], tarn_font_cjk_end[];
extern const uint8_t tarn_font_symbols[], tarn_font_symbols_end[];
}

namespace tarn {

std::span<const uint8_t> sansBytes() { return {tarn_font_sans, tarn_font_sans_end}; }
std::span<const uint8_t> sansBoldBytes() { return {tarn_font_sans_bold, tarn_font_sans_bold_end}; }
std::span<const uint8_t> jpBytes() { return {tarn_font_jp, tarn_font_jp_end}; }
std::span<const uint8_t> cjkBytes() { return {tarn_font_cjk, tarn_font_cjk_end}; }
std::span<const uint8_t> symbolBytes() { return {tarn_font_symbols, tarn_font_symbols_end}; }

}  // namespace tarn
