#pragma once
// The interface faces: FreeType, fully hinted, blended over the screen in a
// text colour. The font bytes are embedded in the program at build time. A
// character a face lacks is drawn from the fonts behind it, at the face's
// size (engine/font_chain.h); the faces' own glyphs never change.
#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "codec/image.h"
#include "engine/font_chain.h"
#include "engine/font_data.h"
#include "engine/selection_state.h"

struct FT_FaceRec_;  // FreeType's face record (FT_Face is a pointer to it)

namespace tarn {

// One rendered glyph: an 8-bit coverage bitmap placed relative to the pen.
struct Glyph {
  int left = 0, top = 0;     // bitmap origin relative to the pen and the baseline (top is up)
  int w = 0, h = 0;
  int64_t advance = 0;       // 26.6
  std::vector<uint8_t> cov;  // w * h coverage
};

// A sized face with its glyph cache.
struct Face {
  FT_FaceRec_* ft = nullptr;
  int px = 0;                // pixel size (72 dpi, 26.6 scale px * 64)
  int font = -1;             // the embedded font it is made of (FontId), -1: other bytes, nothing behind it
  std::unordered_map<char32_t, Glyph> glyphs;
};

struct Fonts {
  Face normal;               // sans regular 12 px: nearly all text
  Face bold;                 // sans bold 12 px: title bars, check mark, the mascot's speech
  Face headline;             // sans bold 21 px: the page browser
  Face jface;                // "Noto Sans JP" 12 px, made by jpType on first need
  FT_FaceRec_* jf = nullptr; // the Japanese font unsized, apart from jface, for the text tool's own sizes
  bool jpReady = false;
  // The fonts behind the faces, by (FontId, pixel size), made on first need.
  std::map<std::pair<int, int>, FT_FaceRec_*> behind;
  // When set, sees every text drawText draws and its face (the checks of the
  // interface's wording and coverage).
  std::function<void(std::string_view text, Face& f)> drawn;
  // When set, told where each text drawn left ink: the union of its glyphs'
  // bitmaps (empty for a text of spaces).
  std::function<void(const Image& dst, std::string_view text, const IRect& ink)> inked;
};

extern Fonts fonts;

// Parses font bytes (which must outlive the face) into a fully hinted face of
// px pixels; a face with ft == nullptr when the bytes are not a font.
Face makeFont(std::span<const uint8_t> bytes, int px = 12);
// The same for an embedded font, with the fonts behind it.
Face makeFont(FontId font, int px = 12);

// An unsized FreeType face of the font bytes (which must outlive it), on the
// kit's FreeType library; nullptr when the bytes are not a font. The caller
// sets its size and may release it with FT_Done_Face.
FT_FaceRec_* parseFont(std::span<const uint8_t> bytes);

// Makes normal, bold and headline (once; later calls do nothing).
void initFonts();

// The Japanese face, parsed the first time it is asked for and then kept;
// also makes fonts.jf.
Face& jpType();

// The glyph of code point c, rendered and cached on first use: the face's
// own, else the first font behind it that has c, else the face's .notdef
// (nothing for a default-ignorable c).
const Glyph& glyph(Face& f, char32_t c);
// The glyph at index 0 (.notdef), which stands for missing characters.
const Glyph& notdef(Face& f);

// Sum of the advances of the text's runes in 26.6, and that rounded up to
// whole pixels: (advance + 63) >> 6.
int64_t advance26(Face& f, std::string_view utf8);
int textWidth(Face& f, std::string_view utf8);

// Draws the text with the pen at x and the baseline at y, each glyph's
// coverage blended over dst in colour c; clipped to dst.
void drawText(Image& dst, Face& f, int x, int baseline, std::string_view utf8, RGBA c);

}  // namespace tarn
