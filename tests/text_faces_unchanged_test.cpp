// Captions and interface text whose characters the sans and Japanese faces
// have are drawn exactly as before: the fingerprints below were taken from
// the program before other faces stood behind these two, and every glyph of
// these texts must still come from the face it came from.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <string>
#include <vector>

#include "engine/caption.h"
#include "engine/font_data.h"
#include "engine/utf8.h"
#include "ui/font.h"
#include "ui/kit.h"

using namespace tarn;

namespace {

// Texts of the kind people have put in captions and the interface shows:
// the captions of the tests and golden scripts, words of the four languages
// and signs of both faces. Every character is in the face the text uses.
const char* const kTexts[] = {
    "Hola", "Adi\xC3\xB3s, \xE4\xB8\x96\xE7\x95\x8C", "Hola \xE4\xB8\x96\xE7\x95\x8C", "Hola <mundo>",
    "Sombra y luz", "\xE5\xBD\xB1\xE3\x81\xA8\xE5\x85\x89", "A\xE3\x82\xA2", "uno", "dos", "tres", "Nube", "Lluvia",
    "x", "Cerrar", "Close",
    "\xD0\xA2\xD1\x83\xD1\x88\xD1\x8C",  // Тушь
    "\xD0\x97\xD0\xB0\xD0\xBA\xD1\x80\xD0\xB5\xD0\xBF\xD0\xB8\xD1\x82\xD1\x8C \xD0\xB0\xD0\xBB\xD1\x8C\xD1\x84\xD1\x83",
    "\xC2\xA1Qu\xC3\xA9 tal! \xC2\xBF" "A\xC3\xB1" "adir? \xC2\xAB\xC3\xB1\xC2\xBB \xE2\x80\x94 50 %",
    "T \xC2\xB7 Capa 1", "1080 \xC3\x97 1350", "\xC2\xBD \xC2\xA9 \xC2\xAE \xE2\x80\xA6",
    "\xCE\x95\xCE\xBB\xCE\xBB\xCE\xB7\xCE\xBD\xCE\xB9\xCE\xBA\xCE\xAC",  // Ελληνικά
    "\xE3\x83\x9A\xE3\x83\xB3\xE3\x81\xAE\xE5\xA4\xAA\xE3\x81\x95",    // ペンの太さ
    "\xE3\x80\x8C\xE3\x81\x93\xE3\x82\x93\xE3\x81\xAB\xE3\x81\xA1\xE3\x81\xAF\xE3\x80\x8D\xE3\x80\x81\xE4\xB8\x96\xE7"
    "\x95\x8C\xE3\x80\x82",                                            // 「こんにちは」、世界。
    "\xEF\xBC\xA1\xEF\xBC\xA2\xEF\xBC\x91\xEF\xBC\x92",                // ＡＢ１２
    "\xE2\x91\xA0\xE2\x91\xA1 \xE2\x86\x92 \xE2\x96\xA0\xE2\x96\xB3 \xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88",  // ①② → ■△ テスト
    "Tinta \xE6\xBC\xA2\xE5\xAD\x97 \xD0\xBC\xD0\xB8\xD1\x80",         // Tinta 漢字 мир
};

uint64_t fnv(uint64_t h, const void* p, size_t n) {
  const auto* b = static_cast<const uint8_t*>(p);
  for (size_t i = 0; i < n; i++) h = (h ^ b[i]) * 0x100000001B3ull;
  return h;
}

uint64_t captionPrint(const char* text) {
  uint64_t h = 0xCBF29CE484222325ull;
  for (int64_t pt : {3, 12, 32, 61, 192, 500}) {
    Stroke s;
    s.Caption = text;
    s.Pt = pt;
    s.Anchor = {17, -5};
    const CaptionCoverage c = rasterCaption(s);
    for (const CaptionGlyph& g : c.glyphs) {
      const int box[4] = {g.x, g.y, g.w, g.h};
      h = fnv(h, box, sizeof box);
      h = fnv(h, c.cov.data() + g.at, size_t(g.w) * size_t(g.h));
    }
  }
  return h;
}

uint64_t interfacePrint(const char* text) {
  uint64_t h = 0xCBF29CE484222325ull;
  for (Face* asked : {&fonts.normal, &fonts.bold, &fonts.headline}) {
    Face& f = faceFor(text, *asked);
    Image im(420, 40);
    drawText(im, f, 3, 26, text, RGBA{16, 16, 26, 255});
    const int w = textWidth(f, text);
    h = fnv(h, &w, sizeof w);
    h = fnv(h, im.px.data(), im.px.size());
  }
  return h;
}

const std::vector<uint64_t> kCaptionPrints = {
    0x5BF725864ADE25F3ull,
    0x6557E121AFF3A78Full,
    0x986C4ECC1A0F9D0Bull,
    0x4D7BAC86B3685788ull,
    0x3E0C3C50F40FE21Dull,
    0x60201A46D71A97B7ull,
    0x90BA72CD8DBDB630ull,
    0x2B419F17A29E596Bull,
    0x0FEB2219578D38A6ull,
    0x8EEE0431E35B35B1ull,
    0xAF28A475F8F2CD48ull,
    0x46CF191BBED5022Bull,
    0xC10EA7E81430CB4Dull,
    0x0EABB01A0E6F26CBull,
    0x0F02F2E33DA88FF6ull,
    0x10406CE3FB36478Bull,
    0x0053D9DE5C48868Full,
    0x6CB00A4769B5B3C3ull,
    0x4B699750CB059AB0ull,
    0xEC07DCF2A3124E8Dull,
    0x3C6C9605AB3197DFull,
    0x0FF94671FF18DD82ull,
    0x821857CFA56E39D0ull,
    0x494A37BDA964C2A4ull,
    0xBCBDBBA9BE2FF053ull,
    0xC2546EB9E3A8F525ull,
    0x04FB7C6F24819E20ull,
};
const std::vector<uint64_t> kInterfacePrints = {
    0x5385311B6A9FF555ull,
    0x0364D10276242797ull,
    0x62B775B1A346FB7Aull,
    0x41AC0EDC16CFE909ull,
    0x7A4CE8FEE7D141CFull,
    0xD7ACA019BC3209B8ull,
    0xC8EDCEFD74152436ull,
    0x8A75C2E9B4267B72ull,
    0x6C6158EB7C328D54ull,
    0x69B48000A3F390BEull,
    0xE65AB518FFC165A0ull,
    0xE8DD45B1C9AB8A74ull,
    0x18C0E3DC72E90471ull,
    0xDD924515F82C24E8ull,
    0x2BA2B12892E20335ull,
    0xEF5F36AF0583A0AFull,
    0xACE6C84E51EDA10Cull,
    0x182B497EB3A20F71ull,
    0xAC52FB3F3E3B652Bull,
    0x4476D9A40B18BE81ull,
    0x6E229EC75233BA99ull,
    0x915F4A2AF70CBC28ull,
    0x4129CA7C97653DCBull,
    0xBA816B7DB05DBA21ull,
    0xDDF86139BF59C81Eull,
    0x756854D323357F07ull,
    0x4EDE0C06CFC9E206ull,
};

// The face a caption of this text is drawn with has every character of it.
bool faceHasAll(std::span<const uint8_t> bytes, const char* text) {
  FT_Library lib;
  if (FT_Init_FreeType(&lib) != 0) return false;
  FT_Face face;
  bool all = FT_New_Memory_Face(lib, bytes.data(), FT_Long(bytes.size()), 0, &face) == 0;
  size_t i = 0;
  char32_t r;
  std::string_view s = text;
  while (all && nextRune(s, i, r)) all = FT_Get_Char_Index(face, r) != 0;
  FT_Done_FreeType(lib);
  return all;
}

}  // namespace

TEST(TextFacesUnchanged, TheTextsUseOnlyCharactersOfTheirOwnFace) {
  for (const char* t : kTexts) {
    if (needsJP(t)) {
      EXPECT_TRUE(faceHasAll(jpBytes(), t)) << t;
    } else {
      EXPECT_TRUE(faceHasAll(sansBytes(), t)) << t;
      EXPECT_TRUE(faceHasAll(sansBoldBytes(), t)) << t;
    }
  }
}

TEST(TextFacesUnchanged, CaptionsDrawByteForByteAsBefore) {
  initFonts();
  const size_t n = sizeof kTexts / sizeof kTexts[0];
  std::string table;
  for (size_t i = 0; i < n; i++) {
    char line[40];
    std::snprintf(line, sizeof line, "    0x%016llXull,\n", (unsigned long long)captionPrint(kTexts[i]));
    table += line;
  }
  ASSERT_EQ(kCaptionPrints.size(), n) << table;
  for (size_t i = 0; i < n; i++) EXPECT_EQ(captionPrint(kTexts[i]), kCaptionPrints[i]) << kTexts[i];
}

TEST(TextFacesUnchanged, InterfaceTextDrawsByteForByteAsBefore) {
  initFonts();
  const size_t n = sizeof kTexts / sizeof kTexts[0];
  std::string table;
  for (size_t i = 0; i < n; i++) {
    char line[40];
    std::snprintf(line, sizeof line, "    0x%016llXull,\n", (unsigned long long)interfacePrint(kTexts[i]));
    table += line;
  }
  ASSERT_EQ(kInterfacePrints.size(), n) << table;
  for (size_t i = 0; i < n; i++) EXPECT_EQ(interfacePrint(kTexts[i]), kInterfacePrints[i]) << kTexts[i];
}
