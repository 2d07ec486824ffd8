#include "engine/caption.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <mutex>
#include <utility>

#include "engine/engine_state.h"
#include "engine/font_chain.h"
#include "engine/raster.h"
#include "engine/utf8.h"

namespace tarn {

namespace {

// One FreeType library with the caption fonts, each parsed on first need. A
// FreeType face is not safe to share between threads, so every use of them
// holds the lock; the blend into the layer runs outside it.
struct CaptionFaces {
  std::mutex lock;
  FT_Library lib = nullptr;
  bool libTried = false;
  FT_Face faces[kFontCount] = {};  // by FontId
  bool tried[kFontCount] = {};
};

CaptionFaces& faces() {
  static CaptionFaces f;
  return f;
}

// The face of font id, sized to px; nullptr when the font cannot be read.
// Called with the lock held.
FT_Face sizedFace(CaptionFaces& f, FontId id, int px) {
  if (!f.libTried) {
    f.libTried = true;
    if (FT_Init_FreeType(&f.lib) != 0) f.lib = nullptr;
  }
  const int k = int(id);
  if (!f.tried[k] && f.lib) {
    f.tried[k] = true;
    const std::span<const uint8_t> bytes = fontBytes(id);
    if (FT_New_Memory_Face(f.lib, bytes.data(), FT_Long(bytes.size()), 0, &f.faces[k]) != 0) f.faces[k] = nullptr;
  }
  FT_Face face = f.faces[k];
  if (!face || FT_Set_Char_Size(face, 0, FT_F26Dot6(px) * 64, 72, 72) != 0) return nullptr;
  return face;
}

// The fonts of one caption: its own face, and those behind it sized on the
// first character that needs them.
struct CaptionFonts {
  CaptionFaces& f;
  FontId own;
  int px;
  FT_Face face;
  FT_Face behind[kFontCount] = {};
  bool sized[kFontCount] = {};

  CaptionFonts(CaptionFaces& faces, FontId id, int size) : f(faces), own(id), px(size), face(sizedFace(faces, id, size)) {}

  // The face and glyph index for r: the caption's face when it has r, else
  // the first font behind it that has it; index 0 (the face's box) when
  // none has it.
  std::pair<FT_Face, FT_UInt> find(char32_t r) {
    if (FT_UInt i = FT_Get_Char_Index(face, FT_ULong(r))) return {face, i};
    for (FontId id : fallbacks(own)) {
      const int k = int(id);
      if (!sized[k]) {
        sized[k] = true;
        behind[k] = sizedFace(f, id, px);
      }
      if (!behind[k]) continue;
      if (FT_UInt i = FT_Get_Char_Index(behind[k], FT_ULong(r))) return {behind[k], i};
    }
    return {face, 0};
  }
};

// Keeps far-away anchors of a damaged file from overflowing the pixel sums.
int64_t bounded(int64_t v) { return std::clamp<int64_t>(v, -(int64_t(1) << 24), int64_t(1) << 24); }

}  // namespace

bool needsJP(std::string_view s) {
  size_t i = 0;
  char32_t r;
  while (nextRune(s, i, r))
    if (r > 0x2FFF) return true;
  return false;
}

int captionSize(int64_t pt) { return int(pt < 7 ? 6 : std::min<int64_t>(pt, 192)); }

CaptionCoverage rasterCaption(const Stroke& s) {
  CaptionCoverage out;
  CaptionFaces& f = faces();
  std::lock_guard<std::mutex> hold(f.lock);
  CaptionFonts fonts(f, needsJP(s.Caption) ? FontId::jp : FontId::sans, captionSize(s.Pt));
  if (!fonts.face) return out;
  int64_t pen = bounded(s.Anchor.X) * 64;
  const int64_t baseline = bounded(s.Anchor.Y) + bounded(s.Pt);
  size_t i = 0;
  char32_t r;
  while (nextRune(s.Caption, i, r)) {
    const auto [face, index] = fonts.find(r);
    if (index == 0 && ignorable(r)) continue;
    if (FT_Load_Glyph(face, index, FT_LOAD_NO_HINTING | FT_LOAD_RENDER) != 0) continue;
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bm = slot->bitmap;
    if (bm.pixel_mode == FT_PIXEL_MODE_GRAY && bm.width > 0 && bm.rows > 0) {
      CaptionGlyph g;
      g.x = int(((pen + 32) >> 6) + slot->bitmap_left);
      g.y = int(baseline - slot->bitmap_top);
      g.w = int(bm.width);
      g.h = int(bm.rows);
      g.at = out.cov.size();
      out.cov.resize(g.at + size_t(g.w) * size_t(g.h));
      for (int y = 0; y < g.h; y++) {
        const uint8_t* src = bm.buffer + ptrdiff_t(y) * bm.pitch;
        std::copy(src, src + g.w, out.cov.begin() + ptrdiff_t(g.at) + ptrdiff_t(y) * g.w);
      }
      out.glyphs.push_back(g);
    }
    pen = bounded(pen + slot->advance.x);
  }
  return out;
}

void drawCaption(Image& dst, const CaptionCoverage& c, RGBA ink, int rows0, int rows1) {
  // The ink as a premultiplied colour.
  const auto mul = [&](uint8_t v) { return uint8_t((v * ink.A + 127) / 255); };
  const RGBA pm{mul(ink.R), mul(ink.G), mul(ink.B), ink.A};
  for (const CaptionGlyph& g : c.glyphs) {
    const int x0 = std::max(g.x, 0), x1 = std::min(g.x + g.w, dst.w);
    const int y0 = std::max({g.y, 0, rows0}), y1 = std::min({g.y + g.h, dst.h, rows1});
    if (x1 <= x0) continue;
    for (int y = y0; y < y1; y++)
      overCoverageRow(dst.at(x0, y), c.cov.data() + g.at + size_t(y - g.y) * size_t(g.w) + size_t(x0 - g.x), x1 - x0,
                      pm);
  }
}

}  // namespace tarn
