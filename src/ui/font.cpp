// Interface faces on FreeType: fully hinted glyphs (FT_LOAD_TARGET_NORMAL) at
// 26.6 pixel sizes, cached per face and blended over the target image.
#include "ui/font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstring>
#include <mutex>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "ui/utf8.h"

extern "C" {
extern const uint8_t tarn_font_sans[], tarn_font_sans_end[];
extern const uint8_t tarn_font_sans_bold[], tarn_font_sans_bold_end[];
extern const uint8_t tarn_font_jp[], tarn_font_jp_end[];
}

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

// Premultiplied colour c over d at coverage a.
inline void blend(uint8_t* d, RGBA c, unsigned a) {
  unsigned sa = (c.A * a + 127) / 255;
  const uint8_t src[4] = {c.R, c.G, c.B, c.A};
  for (int k = 0; k < 4; k++) {
    unsigned v = (src[k] * a + 127) / 255 + (d[k] * (255 - sa) + 127) / 255;
    d[k] = uint8_t(std::min(v, 255u));
  }
}

#if defined(__SSE2__)
// (x + 127) / 255 in each 16-bit lane, for x up to 255 * 255.
inline __m128i div255(__m128i x) {
  x = _mm_add_epi16(x, _mm_set1_epi16(128));
  return _mm_srli_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), 8);
}
#endif

// blend over n pixels of a row with their coverages: the same rounding, two
// pixels at a time where SSE2 is there (the pack saturates like the min).
inline void blendRow(uint8_t* d, const uint8_t* cov, int n, RGBA c) {
  int i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i src = _mm_setr_epi16(c.R, c.G, c.B, c.A, c.R, c.G, c.B, c.A);
  for (; i + 2 <= n; i += 2) {
    const unsigned a0 = cov[i], a1 = cov[i + 1];
    if ((a0 | a1) == 0) continue;
    uint64_t px;
    std::memcpy(&px, d + size_t(i) * 4, 8);
    const __m128i dst = _mm_unpacklo_epi8(_mm_cvtsi64_si128(int64_t(px)), zero);
    const __m128i a = _mm_setr_epi16(short(a0), short(a0), short(a0), short(a0), short(a1), short(a1), short(a1),
                                     short(a1));
    const __m128i put = div255(_mm_mullo_epi16(src, a));
    const __m128i sa = _mm_shufflehi_epi16(_mm_shufflelo_epi16(put, 0xFF), 0xFF);
    const __m128i keep = div255(_mm_mullo_epi16(dst, _mm_sub_epi16(_mm_set1_epi16(255), sa)));
    px = uint64_t(_mm_cvtsi128_si64(_mm_packus_epi16(_mm_add_epi16(put, keep), zero)));
    std::memcpy(d + size_t(i) * 4, &px, 8);
  }
#endif
  for (; i < n; i++)
    if (unsigned a = cov[i]) blend(d + size_t(i) * 4, c, a);
}

}  // namespace

std::span<const uint8_t> sansBytes() { return {tarn_font_sans, tarn_font_sans_end}; }
std::span<const uint8_t> sansBoldBytes() { return {tarn_font_sans_bold, tarn_font_sans_bold_end}; }
std::span<const uint8_t> jpBytes() { return {tarn_font_jp, tarn_font_jp_end}; }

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

void initFonts() {
  if (fonts.normal.ft) return;
  fonts.normal = makeFont(sansBytes(), 12);
  fonts.bold = makeFont(sansBoldBytes(), 12);
  fonts.headline = makeFont(sansBoldBytes(), 21);
}

Face& jpType() {
  static std::once_flag once;
  std::call_once(once, [] {
    fonts.jface = makeFont(jpBytes(), 12);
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
  if (f.ft) g = render(f.ft, c == kNotdefKey ? 0 : FT_Get_Char_Index(f.ft, FT_ULong(c)));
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
  int64_t pen = int64_t(x) * 64;
  size_t i = 0;
  char32_t r;
  while (nextRune(s, i, r)) {
    const Glyph& g = glyph(f, r);
    int gx = int((pen + 32) >> 6) + g.left, gy = baseline - g.top;
    int x0 = std::max(gx, 0), x1 = std::min(gx + g.w, dst.w);
    int y0 = std::max(gy, 0), y1 = std::min(gy + g.h, dst.h);
    for (int y = y0; y < y1; y++) {
      const uint8_t* cov = g.cov.data() + size_t(y - gy) * size_t(g.w);
      if (x1 > x0) blendRow(dst.at(x0, y), cov + (x0 - gx), x1 - x0, c);
    }
    pen += g.advance;
  }
}

bool needsJapanese(std::string_view s) {
  size_t i = 0;
  char32_t r;
  while (nextRune(s, i, r))
    if (r >= 0x3000) return true;
  return false;
}

}  // namespace tarn
