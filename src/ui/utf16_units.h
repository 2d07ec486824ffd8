#pragma once
// Characters that a window system sends as UTF-16 units, one message each
// (Win32's WM_CHAR): a character beyond U+FFFF comes as two messages, its
// high and its low surrogate, and only the pair is a character.
#include <cstdint>

namespace tarn {

struct Utf16Units {
  uint32_t high = 0;  // a high surrogate waiting for its low half, 0 when none
};

// Takes one unit. True with the character in `out` when the unit completes
// one: a unit outside the surrogates is a character of its own, a low
// surrogate completes the waiting high one. A lone half is dropped: a low
// one with no high before it, and a high one that another unit follows.
inline bool takeUtf16(Utf16Units& u, uint32_t unit, char32_t& out) {
  if (unit >= 0xD800 && unit < 0xDC00) {
    u.high = unit;
    return false;
  }
  const uint32_t high = u.high;
  u.high = 0;
  if (unit >= 0xDC00 && unit < 0xE000) {
    if (!high) return false;
    out = char32_t(0x10000 + ((high - 0xD800) << 10) + (unit - 0xDC00));
    return true;
  }
  out = char32_t(unit);
  return true;
}

}  // namespace tarn
