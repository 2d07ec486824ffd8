// Interface faces on FreeType: fully hinted glyphs (FT_LOAD_TARGET_NORMAL) at
// 26.6 pixel sizes, cached per face and blended over the target image.
#include "ui/font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstring>
#include <mutex>

#include "engine/raster.h"
#include "engine/utf8.h"

namespace tarn {

Fonts fonts;

namespace {

FT_Library library() {
  static FT_Library lib = [] {
    FT_Library l = nullptr;
    if (FT_Init_FreeType(&l) != 0) l = nullptr;
    return l;
  }();
  return lib;
}

// The cache key of the .notdef glyph: no code point is this large.
constexpr char32_t kNotdefKey = 0x110000;

Glyph render(FT_Face ft, FT_UInt index) {
  Glyph g;
  if (FT_Load_Glyph(ft, index, FT_LOAD_TARGET_NORMAL) != 0) return g;
  FT_GlyphSlot slot = ft->glyph;
  g.advance = slot->advance.x;
  if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return g;
  const FT_Bitmap& bm = slot->bitmap;
  if (bm.pixel_mode != FT_PIXEL_MODE_GRAY) return g;
  g.left = slot->bitmap_left;
  g.top = slot->bitmap_top;
  g.w = int(bm.width);
  g.h = int(bm.rows);
  g.cov.resize(size_t(g.w) * size_t(g.h));
  for (int y = 0; y < g.h; y++) {
    const uint8_t* src = bm.buffer + ptrdiff_t(y) * bm.pitch;
    std::copy(src, src + g.w, g.cov.begin() + ptrdiff_t(y) * g.w);
  }
  return g;
}

// A face that was never made: the sans faces are made on first use so that
// callers may pass fonts.normal before start-up has run.
void ready(Face& f) {
  if (f.ft) return;
  if (&f == &fonts.jface) jpType();
  else initFonts();
}

// The font id at px pixels, standing behind a face of that size; nullptr
// when it cannot be made.
FT_Face behind(FontId id, int px) {
  auto [it, added] = fonts.behind.try_emplace({int(id), px}, nullptr);
  if (added) {
    Face made = makeFont(fontBytes(id), px);
    it->second = made.ft;
  }
  return it->second;
}

}  // namespace

FT_FaceRec_* parseFont(std::span<const uint8_t> bytes) {
  FT_Face ft = nullptr;
  if (!library() || FT_New_Memory_Face(library(), bytes.data(), FT_Long(bytes.size()), 0, &ft) != 0) return nullptr;
  return ft;
}

Face makeFont(std::span<const uint8_t> bytes, int px) {
  Face f;
  f.px = px;
  FT_Face ft = parseFont(bytes);
  if (!ft) return f;
  // px pixels at 72 dpi: a 26.6 character size of px * 64.
  if (FT_Set_Char_Size(ft, 0, FT_F26Dot6(px) * 64, 72, 72) != 0) {
    FT_Done_Face(ft);
    return f;
  }
  f.ft = ft;
  return f;
}

Face makeFont(FontId font, int px) {
  Face f = makeFont(fontBytes(font), px);
  f.font = int(font);
  return f;
}

void initFonts() {
  if (fonts.normal.ft) return;
  fonts.normal = makeFont(FontId::sans, 12);
  fonts.bold = makeFont(FontId::sansBold, 12);
  fonts.headline = makeFont(FontId::sansBold, 21);
}

Face& jpType() {
  static std::once_flag once;
  std::call_once(once, [] {
    fonts.jface = makeFont(FontId::jp, 12);
    fonts.jf = parseFont(jpBytes());  // its own size state: resizing it leaves jface alone
    fonts.jpReady = true;
  });
  return fonts.jface;
}

const Glyph& glyph(Face& f, char32_t c) {
  ready(f);
  auto it = f.glyphs.find(c);
  if (it != f.glyphs.end()) return it->second;
  Glyph g;
  if (f.ft) {
    FT_Face ft = f.ft;
    FT_UInt index = c == kNotdefKey ? 0 : FT_Get_Char_Index(ft, FT_ULong(c));
    if (index == 0 && c != kNotdefKey && f.font >= 0) {
      for (FontId id : fallbacks(FontId(f.font))) {
        FT_Face b = behind(id, f.px);
        if (FT_UInt i = b ? FT_Get_Char_Index(b, FT_ULong(c)) : 0) {
          ft = b;
          index = i;
          break;
        }
      }
    }
    if (index != 0 || c == kNotdefKey || !ignorable(c)) g = render(ft, index);
  }
  return f.glyphs.emplace(c, std::move(g)).first->second;
}

const Glyph& notdef(Face& f) { return glyph(f, kNotdefKey); }

int64_t advance26(Face& f, std::string_view s) {
  int64_t adv = 0;
  size_t i = 0;
  char32_t r;
  while (nextRune(s, i, r)) adv += glyph(f, r).advance;
  return adv;
}

int textWidth(Face& f, std::string_view s) { return int((advance26(f, s) + 63) >> 6); }

void drawText(Image& dst, Face& f, int x, int baseline, std::string_view s, RGBA c) {
  if (fonts.drawn) fonts.drawn(s, f);
  int64_t pen = int64_t(x) * 64;
  size_t i = 0;
  char32_t r;
  IRect ink{0, 0, 0, 0};
  bool any = false;
  while (nextRune(s, i, r)) {
    const Glyph& g = glyph(f, r);
    int gx = int((pen + 32) >> 6) + g.left, gy = baseline - g.top;
    if (fonts.inked && g.w > 0 && g.h > 0) {
      const IRect gr{gx, gy, gx + g.w, gy + g.h};
      ink = any ? IRect{std::min(ink.x0, gr.x0), std::min(ink.y0, gr.y0), std::max(ink.x1, gr.x1), std::max(ink.y1, gr.y1)} : gr;
      any = true;
    }
    int x0 = std::max(gx, 0), x1 = std::min(gx + g.w, dst.w);
    int y0 = std::max(gy, 0), y1 = std::min(gy + g.h, dst.h);
    if (x1 > x0 && y1 > y0)
      overCoverageRows(dst.at(x0, y0), size_t(dst.w) * 4, g.cov.data() + size_t(y0 - gy) * size_t(g.w) + size_t(x0 - gx),
                       size_t(g.w), x1 - x0, y1 - y0, c);
    pen += g.advance;
  }
  if (fonts.inked) fonts.inked(dst, s, ink);
}

}  // namespace tarn
