#pragma once
// The program's JSON writer, shared by project, brush and settings files:
// compact output, keys in the order written, HTML-safe string escaping,
// shortest round-trip floats and base64 byte strings.
#include <cstdint>
#include <cstring>
#include <string_view>

#include "codec/bytes.h"

namespace tarn {

struct JsonWriter {
  ByteVec out;        // the first len bytes are the output so far
  size_t len = 0;
  bool first = true;  // no comma before the next key or value

  // Capacity for about n bytes of output up front.
  void reserve(size_t n) { out.reserve(n); }

  void beginObject() { sep(); put('{'); first = true; }
  void endObject() { put('}'); first = false; }
  void beginArray() { sep(); put('['); first = true; }
  void endArray() { put(']'); first = false; }
  // Key of the next member; k is written as is (field names are plain ASCII).
  void key(std::string_view k) {
    char* p = room(k.size() + 4);
    if (!first) *p++ = ',';
    *p++ = '"';
    std::memcpy(p, k.data(), k.size());
    p += k.size();
    *p++ = '"';
    *p++ = ':';
    done(p);
    first = true;
  }
  void integer(int64_t v);
  void boolean(bool v) { sep(); raw(v ? std::string_view("true") : std::string_view("false")); }
  void null() { sep(); raw("null"); }
  void string(std::string_view s);
  // Shortest round-trip decimal; non-finite values, which JSON cannot hold,
  // are written as null.
  void number(double v);
  // Standard base64 with padding; a null byte string is written as null.
  void bytes(const Bytes& b);

  // The finished document followed by one line feed.
  ByteVec finish();

  void sep() { if (!first) put(','); first = false; }
  void put(uint8_t c) { *room(1) = char(c); len++; }
  void raw(std::string_view s) {
    std::memcpy(room(s.size()), s.data(), s.size());
    len += s.size();
  }
  // Space for n more bytes at the end; done(p) then takes what was written up to p.
  char* room(size_t n) {
    if (len + n > out.size()) grow(n);
    return reinterpret_cast<char*>(out.data()) + len;
  }
  void done(char* p) { len = size_t(reinterpret_cast<uint8_t*>(p) - out.data()); }
  void grow(size_t n);
};

// Writes the float text of v at p (at most 32 bytes) and returns its end.
char* formatFloat(char* p, double v);
// Writes the escaped string body (without quotes) of s to w.
void escapeString(JsonWriter& w, std::string_view s);

}  // namespace tarn
