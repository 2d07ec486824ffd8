/*
 * Turns bytes into padded base64 text and back. Both directions share one alphabet, from which the
 * reverse table is built at compile time, so the two cannot drift apart. Decoding strips line
 * breaks where there are some, then hands the text to one pass that sizes the output, checks the
 * characters and fills it.
 */
#include "project/base64.h"

namespace tarn {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

struct DecodeTable {
  int8_t v[256];
  constexpr DecodeTable() : v() {
    // -1 marks characters outside the alphabet, '=' included, so padding anywhere but at the end
    // is rejected like a bad character.
    for (int i = 0; i < 256; i++) v[i] = -1;
    for (int i = 0; i < 64; i++) v[uint8_t(kAlphabet[i])] = int8_t(i);
  }
};
constexpr DecodeTable kDecode;

bool decodeClean(std::string_view s, ByteVec& out) {
  size_t n = s.size();
  if (n % 4) return false;
  size_t pad = 0;
  if (n && s[n - 1] == '=') pad = s[n - 2] == '=' ? 2 : 1;
  // Eight characters with one '=' give 8 / 4 * 3 - 1 = 5 bytes. The size is set before the
  // characters are checked, so out holds partial data when a bad one is found.
  out.resize(n / 4 * 3 - pad);
  const uint8_t* p = reinterpret_cast<const uint8_t*>(s.data());
  uint8_t* o = out.data();
  size_t full = pad ? n - 4 : n;
  for (size_t i = 0; i < full; i += 4) {
    int a = kDecode.v[p[i]], b = kDecode.v[p[i + 1]], c = kDecode.v[p[i + 2]], d = kDecode.v[p[i + 3]];
    // -1 has its sign bit set, so the OR is negative as soon as one of the four is.
    if ((a | b | c | d) < 0) return false;
    uint32_t x = uint32_t(a) << 18 | uint32_t(b) << 12 | uint32_t(c) << 6 | uint32_t(d);
    o[0] = uint8_t(x >> 16);
    o[1] = uint8_t(x >> 8);
    o[2] = uint8_t(x);
    o += 3;
  }
  if (pad) {
    const uint8_t* q = p + n - 4;
    int a = kDecode.v[q[0]], b = kDecode.v[q[1]];
    int c = pad == 1 ? kDecode.v[q[2]] : 0;
    if ((a | b | c) < 0) return false;
    uint32_t x = uint32_t(a) << 18 | uint32_t(b) << 12 | uint32_t(c) << 6;
    *o++ = uint8_t(x >> 16);
    if (pad == 1) *o++ = uint8_t(x >> 8);
  }
  return true;
}

}  // namespace

void base64Encode(std::span<const uint8_t> in, uint8_t* out) {
  const uint8_t* p = in.data();
  size_t n = in.size(), i = 0;
  for (; i + 3 <= n; i += 3) {
    uint32_t x = uint32_t(p[i]) << 16 | uint32_t(p[i + 1]) << 8 | p[i + 2];
    out[0] = uint8_t(kAlphabet[x >> 18]);
    out[1] = uint8_t(kAlphabet[(x >> 12) & 63]);
    out[2] = uint8_t(kAlphabet[(x >> 6) & 63]);
    out[3] = uint8_t(kAlphabet[x & 63]);
    out += 4;
  }
  // A single last byte 0x41 gives the indexes 16 and 16, hence "QQ==".
  if (size_t r = n - i) {
    uint32_t x = uint32_t(p[i]) << 16 | (r == 2 ? uint32_t(p[i + 1]) << 8 : 0);
    out[0] = uint8_t(kAlphabet[x >> 18]);
    out[1] = uint8_t(kAlphabet[(x >> 12) & 63]);
    out[2] = r == 2 ? uint8_t(kAlphabet[(x >> 6) & 63]) : '=';
    out[3] = '=';
  }
}

bool base64Decode(std::string_view in, ByteVec& out) {
  // Breaks must go before the length check, which would otherwise count them.
  if (in.find_first_of("\r\n") == std::string_view::npos) return decodeClean(in, out);
  std::string clean;
  clean.reserve(in.size());
  for (char c : in)
    if (c != '\r' && c != '\n') clean.push_back(c);
  return decodeClean(clean, out);
}

}  // namespace tarn
