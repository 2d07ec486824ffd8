// The kit's passive drawing: fills, bevels, title bars, labels, tool glyphs
// and cutting text to a width.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "ui/kit.h"
#include "ui/locale.h"
#include "engine/caption.h"
#include "engine/utf8.h"

namespace tarn {

namespace {

// n pixels of the 32-bit pattern v: stores only, no reads of the screen.
// Where wchar_t is 32 bits wide, wide runs go to the C library's vectorised
// wmemset.
void fillPixels(uint8_t* p, int n, uint32_t v) {
  // Counts the pixels already stored; the vector loop and the tail loop share it, so the tail
  // starts where the vector loop stopped.
  int i = 0;
  // Where wchar_t is 16 bits wide, as on Windows, this branch is dropped at compile time and the
  // loops below do the work.
  if constexpr (sizeof(wchar_t) == 4) {
    if (n >= 16) {
      std::wmemset(reinterpret_cast<wchar_t*>(p), wchar_t(v), size_t(n));
      return;
    }
  }
#if defined(__SSE2__)
  // Four copies of v go out per store. The run may start at any pixel, so the stores are the
  // unaligned kind.
  const __m128i four = _mm_set1_epi32(int(v));
  for (; i + 4 <= n; i += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(p + size_t(i) * 4), four);
#endif
  // With SSE2 this stores the last 0 to 3 pixels, without it the whole run. memcpy avoids asking
  // for an aligned 32-bit address.
  for (; i < n; i++) std::memcpy(p + size_t(i) * 4, &v, 4);
}

}  // namespace

void rect(int x, int y, int w, int h, RGBA c) {
  // A negative size grows back from the origin: x = 10, w = -4 becomes x = 6, w = 4.
  if (w < 0) { x += w; w = -w; }
  if (h < 0) { y += h; h = -h; }
  Image& s = kit.screen;
  int x0 = std::max(x, 0), x1 = std::min(x + w, s.w);
  int y0 = std::max(y, 0), y1 = std::min(y + h, s.h);
  // An empty box, or one wholly off the screen, ends here, so s.at below gets only coordinates
  // inside the image.
  if (x0 >= x1 || y0 >= y1) return;
  uint32_t v;
  // The colour is copied byte for byte, so its channels land in the image in their memory order on
  // either endianness. This needs RGBA to be four bytes.
  std::memcpy(&v, &c, 4);
  for (int yy = y0; yy < y1; yy++) fillPixels(s.at(x0, yy), x1 - x0, v);
}

void bevel(int x, int y, int w, int h, RGBA c, bool down) {
  if (kit.laid) kit.laid(UiKit::Laid::box, IRect{std::min(x, x + w), std::min(y, y + h), std::max(x, x + w), std::max(y, y + h)});
  const RGBA lower = down ? white : dark, upper = down ? dark : white;
  if (w < 4 || h < 4) {
    rect(x, y, w, h, lower);
    rect(x, y, w - 1, h - 1, upper);
    rect(x + 1, y + 1, w - 2, h - 2, shade);
    rect(x + 2, y + 2, w - 4, h - 4, c);
    return;
  }
  // The same pixels as the four nested fills above, each written once.
  rect(x, y, w - 1, 1, upper);
  rect(x, y + 1, 1, h - 2, upper);
  rect(x + w - 1, y, 1, h, lower);
  rect(x, y + h - 1, w - 1, 1, lower);
  rect(x + 1, y + 1, w - 2, 1, shade);
  rect(x + 1, y + h - 2, w - 2, 1, shade);
  rect(x + 1, y + 2, 1, h - 4, shade);
  rect(x + w - 2, y + 2, 1, h - 4, shade);
  rect(x + 2, y + 2, w - 4, h - 4, c);
}

void grad(int x, int y, int w, std::string_view caption) { nameBar(x, y, w, tr(caption)); }

void nameBar(int x, int y, int w, std::string_view caption) {
  // The first visible row column by column; the rows below repeat it.
  Image& s = kit.screen;
  const int top = std::max(y, 0), bottom = std::min(y + 19, s.h);
  for (int i = 0; i < w; i++)
    rect(x + i, top, 1, 1, RGBA{uint8_t(7 + 51 * i / w), uint8_t(22 + 83 * i / w), uint8_t(100 + 77 * i / w), 255});
  const int x0 = std::max(x, 0), x1 = std::min(x + w, s.w);
  if (x0 < x1)
    for (int yy = top + 1; yy < bottom; yy++) std::memcpy(s.at(x0, yy), s.at(x0, top), size_t(x1 - x0) * 4);
  if (kit.laid) kit.laid(UiKit::Laid::box, IRect{x, y, x + w, y + 19});
  drawText(kit.screen, faceFor(caption, fonts.bold), x + 5, y + 2 + 11, caption, white);
}

Face& faceFor(std::string_view text, Face& f) { return needsJP(text) ? jpType() : f; }

void label(int x, int y, std::string_view text, RGBA c, Face& f) {
  // Translation comes before the choice of face, because it is the translated runes that decide
  // whether jface is needed.
  std::string t = tr(text);
  drawText(kit.screen, faceFor(t, f), x, y + 11, t, c);
}

namespace {

bool iconPixel(int n, int i, int j, RGBA& c) {
  c = navy;
  switch (n) {
    // A diagonal band whose far edge depends on the tool: i + j runs to 12 for tool 0, 13 for tool
    // 1 and 14 for tools 2 and 8.
    case 0: case 1: case 2: case 8:
      if (i >= 8) c = RGBA{176, 86, 25, 255};
      return i + j >= 10 && i + j <= 12 + n % 3;
    case 3: return (i + j) % 4 == 0;
    case 4: return i % 3 == 0 && j % 3 == 0;
    case 5: {
      // A hash of the pixel position instead of a random number, so the speckle is the same in
      // every frame. The value below lies in -1 to 1, and passing 0.6 keeps roughly a fifth of the
      // pixels.
      uint32_t h = uint32_t(99 * i + j) * 0x9E3779B9u;
      h ^= h >> 16;
      h *= 0x7FEB352Du;
      h ^= h >> 15;
      return double(h % 65536) / 32768.0 - 1 > 0.6;
    }
    case 6:
      c = RGBA{187, 71, 99, 255};
      return i + j >= 8 && i + j <= 14 && i - j <= 5 && j - i <= 6;
    case 7:
      c = RGBA{16, 98, 152, 255};
      return std::abs(i - 6) + std::abs(j - 6) < 6;
    case 9: return i + j == 11;
    default: return false;
  }
}

}  // namespace

void icon(int x, int y, int n) {
  if (n < 0 || n > 9) return;
  RGBA c;
  for (int j = 0; j < 12; j++)
    for (int i = 0; i < 12; i++)
      if (iconPixel(n, i, j, c)) rect(x + i, y + j, 1, 1, c);
}

std::string twoPartTitle(std::string_view first, std::string_view second, std::string_view alone, int w) {
  initFonts();
  auto fits = [w](const std::string& t) { return textWidth(faceFor(t, fonts.bold), t) <= w; };
  for (std::string_view sep : {"   /   ", " / "}) {
    std::string t = std::string(first) + std::string(sep) + std::string(second);
    if (fits(t)) return t;
  }
  std::u32string rs = runes(alone);
  while (!rs.empty() && !fits(utf8(rs))) rs.pop_back();
  return utf8(rs);
}

std::string fitText(std::string_view text, int w) {
  initFonts();
  Face& f = faceFor(text, fonts.normal);
  std::u32string rs = runes(text);
  int64_t adv = 0;
  for (char32_t r : rs) adv += glyph(f, r).advance;
  while (!rs.empty() && ((adv + 63) >> 6) > w) {
    adv -= glyph(f, rs.back()).advance;
    rs.pop_back();
  }
  return utf8(rs);
}

std::string shortText(std::string_view text, int w) {
  std::u32string rs = runes(text);
  // Cutting before measuring bounds the glyph work for a very long text.
  if (rs.size() > 120) rs.resize(120);
  initFonts();
  int64_t adv = 0;
  for (char32_t r : rs) adv += glyph(fonts.normal, r).advance;
  // Advances are in 1/64 pixel and the sum is rounded up: 641 counts as 11 pixels. Each pass
  // subtracts one glyph instead of measuring again, and a width too small for any rune ends with
  // an empty string.
  while (!rs.empty() && ((adv + 63) >> 6) > w) {
    adv -= glyph(fonts.normal, rs.back()).advance;
    rs.pop_back();
  }
  return utf8(rs);
}

}  // namespace tarn
