#pragma once
// UTF-8 runes for measuring, cutting and drawing text. Invalid bytes read as
// U+FFFD, one byte at a time, so every text can be walked.
#include <cstddef>
#include <string>
#include <string_view>

namespace tarn {

// Decodes the rune at s[i] and moves i past it; false at the end.
inline bool nextRune(std::string_view s, size_t& i, char32_t& r) {
  if (i >= s.size()) return false;
  unsigned c = static_cast<unsigned char>(s[i]);
  int n = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
  r = 0xFFFD;
  if (n == 0) r = c;
  if (n <= 0 || i + n >= s.size()) { i++; return true; }
  char32_t v = c & (0x3F >> n);
  for (int k = 1; k <= n; k++) {
    unsigned d = static_cast<unsigned char>(s[i + k]);
    if ((d & 0xC0) != 0x80) { i++; return true; }
    v = (v << 6) | (d & 0x3F);
  }
  static constexpr char32_t least[] = {0, 0x80, 0x800, 0x10000};
  if (v < least[n] || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) { i++; return true; }
  r = v;
  i += n + 1;
  return true;
}

inline std::u32string runes(std::string_view s) {
  std::u32string out;
  size_t i = 0;
  char32_t r;
  while (nextRune(s, i, r)) out.push_back(r);
  return out;
}

inline void appendUtf8(std::string& out, char32_t r) {
  if (r < 0x80) {
    out += char(r);
  } else if (r < 0x800) {
    out += char(0xC0 | (r >> 6));
    out += char(0x80 | (r & 0x3F));
  } else if (r < 0x10000) {
    out += char(0xE0 | (r >> 12));
    out += char(0x80 | ((r >> 6) & 0x3F));
    out += char(0x80 | (r & 0x3F));
  } else {
    out += char(0xF0 | (r >> 18));
    out += char(0x80 | ((r >> 12) & 0x3F));
    out += char(0x80 | ((r >> 6) & 0x3F));
    out += char(0x80 | (r & 0x3F));
  }
}

inline std::string utf8(std::u32string_view rs) {
  std::string out;
  for (char32_t r : rs) appendUtf8(out, r);
  return out;
}

}  // namespace tarn
