#pragma once
// Caption strokes: text drawn in the stroke's ink with the embedded faces.
// The glyphs come from FreeType, unhinted, at the caption's pixel size (72
// dpi); characters the caption's face lacks come from the fonts behind it
// (engine/font_chain.h). Any thread may stamp, the rasteriser is shared
// under a lock.
#include <cstdint>
#include <string_view>
#include <vector>

#include "codec/image.h"
#include "engine/model.h"

namespace tarn {

// True when some rune of the text lies above U+2FFF: the whole caption is
// then drawn with the Japanese face.
bool needsJP(std::string_view utf8);

// The face size of a caption of Pt pixels: at most 192, and 6 below 7.
int captionSize(int64_t pt);

// The caption's glyph coverages, each placed on the canvas: the pen starts at
// (Anchor.X, Anchor.Y + Pt), so the anchor is roughly the top left of the text.
struct CaptionGlyph {
  int x = 0, y = 0, w = 0, h = 0;  // top-left corner and size of the coverage
  size_t at = 0;                   // offset of its rows in CaptionCoverage::cov
};
struct CaptionCoverage {
  std::vector<CaptionGlyph> glyphs;
  std::vector<uint8_t> cov;
};
CaptionCoverage rasterCaption(const Stroke& s);

// Blends the caption's coverage in the stroke's ink over rows [y0, y1) of dst.
void drawCaption(Image& dst, const CaptionCoverage& c, RGBA ink, int y0 = 0, int y1 = 1 << 30);

}  // namespace tarn
