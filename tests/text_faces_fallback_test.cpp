// The fonts behind the sans and Japanese faces: every Hangul syllable, every
// character of JIS X 0208 and X 0213 and the CJK symbols have a glyph, in the
// interface and in captions, and an emoji is never drawn as nothing.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <iconv.h>

#include <string>
#include <vector>

#include "engine/caption.h"
#include "engine/font_chain.h"
#include "engine/utf8.h"
#include "ui/font.h"

using namespace tarn;

namespace {

// A code point no embedded font has (plane 16's private use).
constexpr char32_t kNowhere = 0x10FFFD;

std::string u8(std::u32string_view s) { return utf8(s); }

// The characters of a Japanese set as the C library's converter knows it.
std::vector<char32_t> charsOf(const char* charset) {
  std::vector<char32_t> out;
  iconv_t cd = iconv_open(charset, "UTF-32LE");
  if (cd == iconv_t(-1)) return out;
  for (char32_t u = 0xA0; u < 0x30000; u++) {
    if (u >= 0xD800 && u <= 0xF8FF) continue;  // surrogates and private use
    uint8_t in[4] = {uint8_t(u), uint8_t(u >> 8), uint8_t(u >> 16), 0};
    char buf[16];
    char* ip = reinterpret_cast<char*>(in);
    char* op = buf;
    size_t il = 4, ol = sizeof buf;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &ip, &il, &op, &ol) != size_t(-1) && il == 0) {
      // SHIFT_JISX0213 holds back a kana that may take a combining mark.
      iconv(cd, nullptr, nullptr, &op, &ol);
      if (op != buf) out.push_back(u);
    }
  }
  iconv_close(cd);
  return out;
}

struct Cmaps {
  FT_Library lib = nullptr;
  std::vector<FT_Face> faces;
  Cmaps() {
    FT_Init_FreeType(&lib);
    for (int i = 0; i < kFontCount; i++) {
      const auto bytes = fontBytes(FontId(i));
      FT_Face f = nullptr;
      EXPECT_EQ(FT_New_Memory_Face(lib, bytes.data(), FT_Long(bytes.size()), 0, &f), 0) << i;
      faces.push_back(f);
    }
  }
  ~Cmaps() { FT_Done_FreeType(lib); }
  // The first font of the chain of `own` that has c, -1 for none.
  int source(FontId own, char32_t c) const {
    if (FT_Get_Char_Index(faces[size_t(own)], c)) return int(own);
    for (FontId f : fallbacks(own))
      if (FT_Get_Char_Index(faces[size_t(f)], c)) return int(f);
    return -1;
  }
};

bool sameGlyph(const Glyph& a, const Glyph& b) { return a.advance == b.advance && a.w == b.w && a.h == b.h && a.cov == b.cov; }
bool inked(const std::vector<uint8_t>& cov) {
  for (uint8_t v : cov)
    if (v) return true;
  return false;
}

CaptionCoverage caption(std::u32string_view text, int64_t pt = 40) {
  Stroke s;
  s.Caption = u8(text);
  s.Pt = pt;
  s.Anchor = {10, 10};
  return rasterCaption(s);
}
std::vector<uint8_t> glyphCov(const CaptionCoverage& c, size_t i) {
  const CaptionGlyph& g = c.glyphs[i];
  return {c.cov.begin() + ptrdiff_t(g.at), c.cov.begin() + ptrdiff_t(g.at + size_t(g.w) * size_t(g.h))};
}

}  // namespace

TEST(TextFacesFallback, EveryCharacterOfHangulJisAndTheCjkSymbolsHasAFont) {
  Cmaps fonts;
  std::vector<char32_t> want;
  for (char32_t u = 0xAC00; u <= 0xD7A3; u++) want.push_back(u);  // Hangul syllables
  for (char32_t u = 0x3131; u <= 0x318E; u++) want.push_back(u);  // compatibility jamo
  for (char32_t u = 0x3000; u <= 0x303F; u++) want.push_back(u);  // CJK punctuation
  for (char32_t u = 0x3200; u <= 0x32FE; u++)                     // enclosed letters and months
    if (u != 0x321F) want.push_back(u);
  for (char32_t u = 0x3300; u <= 0x33FF; u++)                     // CJK compatibility, but for
    if (u != 0x332C) want.push_back(u);                             // a mistaken square that Noto leaves out
  for (char32_t u = 0xFE30; u <= 0xFE4F; u++) want.push_back(u);  // compatibility forms
  for (char32_t u = 0xFF01; u <= 0xFF60; u++) want.push_back(u);  // full-width forms
  const std::vector<char32_t> x0208 = charsOf("CP932"), x0213 = charsOf("SHIFT_JISX0213");
  EXPECT_GT(x0208.size(), 7000u);
  EXPECT_GT(x0213.size(), 11000u);
  size_t plane2 = 0;
  for (char32_t u : x0213) plane2 += u >= 0x20000;
  EXPECT_GT(plane2, 300u) << "the JIS X 0213 kanji beyond U+FFFF";
  want.insert(want.end(), x0208.begin(), x0208.end());
  want.insert(want.end(), x0213.begin(), x0213.end());
  std::string missing[2];
  for (char32_t u : want)
    for (int k = 0; k < 2; k++)
      if (!ignorable(u) && fonts.source(k ? FontId::jp : FontId::sans, u) < 0 && missing[k].size() < 200)
        missing[k] += " U+" + std::to_string(uint32_t(u));
  EXPECT_EQ(missing[0], "") << "no glyph behind the sans face (decimal)";
  EXPECT_EQ(missing[1], "") << "no glyph behind the Japanese face (decimal)";
}

TEST(TextFacesFallback, FontsBehindNeverRepeatWhatTheFacesBeforeThemHave) {
  // Nothing is shipped twice, and each of the first faces draws all it has.
  Cmaps fonts;
  const FontId order[] = {FontId::sans, FontId::jp, FontId::cjk, FontId::symbols};
  for (size_t k = 2; k < 4; k++) {
    FT_Face f = fonts.faces[size_t(order[k])];
    FT_UInt index;
    size_t n = 0;
    for (FT_ULong c = FT_Get_First_Char(f, &index); index; c = FT_Get_Next_Char(f, c, &index), n++)
      for (size_t j = 0; j < k; j++)
        ASSERT_EQ(FT_Get_Char_Index(fonts.faces[size_t(order[j])], c), 0u) << std::hex << c << " in font " << j;
    EXPECT_GT(n, 1000u) << "font " << k;
  }
}

TEST(TextFacesFallback, CharactersTheFacesLackDrawFromTheFontsBehindThem) {
  initFonts();
  // Hangul, a JIS X 0213 kanji beyond U+FFFF, a JIS X 0213 kanji inside it,
  // signs of JIS X 0208, a squared era name, an emoji, a chess piece.
  const char32_t samples[] = {U'한', 0x2000B, 0x4FF1, U'★', U'♪', 0x337B, 0x1F600, 0x265E};
  for (Face* f : {&fonts.normal, &fonts.bold, &fonts.headline, &jpType()}) {
    const Glyph& box = glyph(*f, kNowhere);
    EXPECT_TRUE(sameGlyph(box, notdef(*f))) << "no font has U+10FFFD: the face's box";
    EXPECT_TRUE(inked(box.cov)) << "the box is visible";
    for (char32_t c : samples) {
      const Glyph& g = glyph(*f, c);
      EXPECT_FALSE(sameGlyph(g, box)) << std::hex << uint32_t(c) << " drawn as the box at " << std::dec << f->px;
      EXPECT_TRUE(inked(g.cov)) << std::hex << uint32_t(c);
      EXPECT_GT(g.advance, 0);
    }
  }
  for (const std::u32string text : {U"a", U"あ"}) {
    for (char32_t c : samples) {
      // A character no font has, that leaves the caption in the same face:
      // U+0840 (Mandaic) below U+3000, U+10FFFD above.
      const CaptionCoverage box = caption(text + (needsJP(u8(text + c)) ? kNowhere : U'\u0840'));
      ASSERT_EQ(box.glyphs.size(), 2u);
      const CaptionCoverage got = caption(text + c);
      ASSERT_EQ(got.glyphs.size(), 2u) << std::hex << uint32_t(c);
      EXPECT_NE(glyphCov(got, 1), glyphCov(box, 1)) << std::hex << uint32_t(c) << " drawn as the box";
      EXPECT_TRUE(inked(glyphCov(got, 1)));
      EXPECT_EQ(glyphCov(got, 0), glyphCov(box, 0)) << "the caption's own glyph";
    }
  }
}

TEST(TextFacesFallback, AnEmojiIsAGlyphOrAVisibleMarkNeverNothing) {
  initFonts();
  // Emoji of Unicode 6 to 14, with skin tone, flag letters and joiners: the
  // ones no font has are the face's box; only the joiner and the variation
  // selector are nothing.
  const std::u32string emoji[] = {U"😀", U"❤\uFE0F", U"👍🏽", U"🇯🇵", U"👨\u200D👩\u200D👧", U"🥰", U"🫠", U"🚲", U"⭐"};
  for (const std::u32string& e : emoji) {
    for (Face* f : {&fonts.normal, &jpType()}) {
      for (char32_t c : e) {
        const Glyph& g = glyph(*f, c);
        if (c == 0xFE0F || c == 0x200D) {
          EXPECT_TRUE(g.cov.empty() && g.advance == 0) << std::hex << uint32_t(c);
        } else {
          EXPECT_TRUE(inked(g.cov)) << std::hex << uint32_t(c) << " draws nothing";
          EXPECT_GT(g.advance, 0) << std::hex << uint32_t(c);
        }
      }
    }
    for (int64_t pt : {12, 48}) {
      const CaptionCoverage c = caption(e, pt);
      size_t shown = 0;
      for (char32_t r : e) shown += r != 0xFE0F && r != 0x200D;
      ASSERT_EQ(c.glyphs.size(), shown) << u8(e);
      for (size_t i = 0; i < shown; i++) EXPECT_TRUE(inked(glyphCov(c, i))) << u8(e);
    }
  }
}

TEST(TextFacesFallback, TheMixedTextDrawsFiveGlyphsNoneOfThemABox) {
  const std::u32string text = U"a😀b𠀋c";
  const CaptionCoverage c = caption(text), box = caption(U"あ" + std::u32string(1, kNowhere));
  ASSERT_EQ(c.glyphs.size(), 5u);
  for (size_t i = 0; i < 5; i++) EXPECT_NE(glyphCov(c, i), glyphCov(box, 1)) << i;
  // Left to right, each after the one before.
  for (size_t i = 1; i < 5; i++) EXPECT_GT(c.glyphs[i].x, c.glyphs[i - 1].x) << i;
  initFonts();
  Face& f = jpType();
  int64_t adv = 0;
  for (char32_t r : text) {
    EXPECT_FALSE(sameGlyph(glyph(f, r), notdef(f))) << std::hex << uint32_t(r);
    adv += glyph(f, r).advance;
  }
  EXPECT_EQ(textWidth(f, u8(text)), int((adv + 63) >> 6));
}
