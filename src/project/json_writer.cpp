#include "project/json_writer.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "project/base64.h"

namespace tarn {

namespace {

// 0: copied as is; 1: escaped ASCII; 2: start of a multi-byte sequence.
struct EscapeTable {
  uint8_t kind[256];
  constexpr EscapeTable() : kind() {
    for (int c = 0; c < 256; c++) kind[c] = c < 0x20 ? 1 : c >= 0x80 ? 2 : 0;
    kind[uint8_t('"')] = kind[uint8_t('\\')] = 1;
    kind[uint8_t('<')] = kind[uint8_t('>')] = kind[uint8_t('&')] = 1;
  }
};
constexpr EscapeTable kEscape;

constexpr char kHex[] = "0123456789abcdef";

// Length of the valid UTF-8 sequence at s[i], or 0 when it is not valid
// (bad lead byte, bad continuation, overlong form, surrogate, over U+10FFFF).
size_t utf8Length(const uint8_t* s, size_t i, size_t n) {
  uint8_t c = s[i];
  size_t need;
  uint8_t lo = 0x80, hi = 0xBF;
  if (c >= 0xC2 && c <= 0xDF) need = 2;
  else if (c >= 0xE0 && c <= 0xEF) {
    need = 3;
    if (c == 0xE0) lo = 0xA0;
    if (c == 0xED) hi = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    need = 4;
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;
  } else return 0;
  if (i + need > n) return 0;
  if (s[i + 1] < lo || s[i + 1] > hi) return 0;
  for (size_t k = 2; k < need; k++)
    if (s[i + k] < 0x80 || s[i + k] > 0xBF) return 0;
  return need;
}

// Plain notation from the shortest digits: Go pads large numbers with zeros
// where fixed notation of the standard library prints the exact binary value.
char* plainFromScientific(char* p, double v) {
  char tmp[40];
  char* e = std::to_chars(tmp, tmp + sizeof tmp, v, std::chars_format::scientific).ptr;
  const char* q = tmp;
  if (*q == '-') *p++ = *q++;
  char digits[24];
  int nd = 0;
  digits[nd++] = *q++;
  if (*q == '.')
    for (q++; *q != 'e'; q++) digits[nd++] = *q;
  // q is at 'e', followed by a sign and at least two digits.
  int exp = 0;
  for (const char* x = q + 2; x < e; x++) exp = exp * 10 + (*x - '0');
  if (q[1] == '-') exp = -exp;
  // Only used for 2^53 <= |v| < 1e21: every digit is integral (exp >= 15).
  for (int i = 0; i <= exp; i++) *p++ = i < nd ? digits[i] : '0';
  return p;
}

}  // namespace

char* formatFloat(char* p, double v) {
  if (!std::isfinite(v)) {
    std::memcpy(p, "null", 4);
    return p + 4;
  }
  double a = std::fabs(v);
  if (a == 0 || (a >= 1e-6 && a < 1e21)) {
    // Below 2^53 fixed notation gives the same shortest digits, and faster.
    if (a < 9007199254740992.0) return std::to_chars(p, p + 32, v, std::chars_format::fixed).ptr;
    return plainFromScientific(p, v);
  }
  char* e = std::to_chars(p, p + 32, v, std::chars_format::scientific).ptr;
  // Two-digit negative exponents lose their leading zero: 1e-07 -> 1e-7.
  if (e - p >= 4 && e[-4] == 'e' && e[-3] == '-' && e[-2] == '0') {
    e[-2] = e[-1];
    e--;
  }
  return e;
}

// The buffer is initialised in small steps, each written soon after while
// it is still in the cache.
void JsonWriter::grow(size_t n) {
  size_t target = std::max(len + n, out.size() + (size_t(256) << 10));
  if (target > out.capacity()) out.reserve(std::max(target, out.capacity() + out.capacity() / 2));
  out.resize(target);
}

void JsonWriter::integer(int64_t v) {
  sep();
  char* p = room(24);
  done(std::to_chars(p, p + 24, v).ptr);
}

void JsonWriter::number(double v) {
  sep();
  done(formatFloat(room(32), v));
}

void escapeString(JsonWriter& w, std::string_view str) {
  const uint8_t* s = reinterpret_cast<const uint8_t*>(str.data());
  size_t n = str.size();
  size_t start = 0, i = 0;
  while (i < n) {
    uint8_t c = s[i];
    uint8_t k = kEscape.kind[c];
    if (k == 0) {
      i++;
      continue;
    }
    if (k == 2) {
      size_t m = utf8Length(s, i, n);
      bool lineSep = m == 3 && c == 0xE2 && s[i + 1] == 0x80 && (s[i + 2] == 0xA8 || s[i + 2] == 0xA9);
      if (m && !lineSep) {
        i += m;
        continue;
      }
      w.raw(std::string_view(str.data() + start, i - start));
      if (lineSep) {
        w.raw(s[i + 2] == 0xA8 ? "\\u2028" : "\\u2029");
        i += 3;
      } else {
        w.raw("\xEF\xBF\xBD");  // U+FFFD for each byte that starts no valid sequence
        i++;
      }
      start = i;
      continue;
    }
    w.raw(std::string_view(str.data() + start, i - start));
    char p[6] = {'\\', 0, '0', '0', kHex[c >> 4], kHex[c & 15]};
    size_t len = 2;
    switch (c) {
      case '"': p[1] = '"'; break;
      case '\\': p[1] = '\\'; break;
      case '\n': p[1] = 'n'; break;
      case '\r': p[1] = 'r'; break;
      case '\t': p[1] = 't'; break;
      default: p[1] = 'u', len = 6;
    }
    w.raw(std::string_view(p, len));
    i++;
    start = i;
  }
  w.raw(std::string_view(str.data() + start, n - start));
}

void JsonWriter::string(std::string_view s) {
  sep();
  put('"');
  escapeString(*this, s);
  put('"');
}

void JsonWriter::bytes(const Bytes& b) {
  sep();
  if (b.isNull()) {
    raw("null");
    return;
  }
  size_t n = base64Length(b.size());
  char* p = room(n + 2);
  *p++ = '"';
  base64Encode(b.span(), reinterpret_cast<uint8_t*>(p));
  p[n] = '"';
  done(p + n + 1);
}

ByteVec JsonWriter::finish() {
  put('\n');
  out.resize(len);
  len = 0;
  first = true;
  return std::move(out);
}

}  // namespace tarn
