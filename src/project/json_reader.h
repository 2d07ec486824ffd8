#pragma once
// Reading the program's JSON files into records with the usual rules: keys
// match field names case-insensitively, unknown keys are ignored, null or a
// missing key leaves the zero value, and a value of the wrong type makes the
// whole file unreadable. Each read* returns false on a type mismatch.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include <simdjson.h>

#include "codec/bytes.h"
#include "codec/image.h"

namespace tarn::json {

using Element = simdjson::dom::element;

// Parses a whole document. Integer literals too long for 64 bits are read as
// floats (they are valid JSON for a float field).
simdjson::error_code parse(simdjson::dom::parser& parser, std::span<const uint8_t> bytes, Element& root);

// Field names compare equal ignoring letter case, as in Unicode simple
// folding (so the Kelvin sign matches k and the long s matches s).
bool foldEqual(std::string_view key, std::string_view name);
// Index of the field that key names, or -1. hint is the index expected next
// (files written by the program list fields in order) and is advanced.
int matchField(std::string_view key, std::span<const std::string_view> names, int& hint);

inline bool readInt(Element e, int64_t& v) {
  if (e.is_null()) return true;
  return !e.get_int64().get(v);
}
inline bool readFloat(Element e, double& v) {
  if (e.is_null()) return true;
  return !e.get_double().get(v);
}
inline bool readBool(Element e, bool& v) {
  if (e.is_null()) return true;
  return !e.get_bool().get(v);
}
bool readByte(Element e, uint8_t& v);
bool readString(Element e, std::string& v);
// null gives a null byte string, "" an empty one.
bool readBytes(Element e, Bytes& v);
bool readRGBA(Element e, RGBA& v);

}  // namespace tarn::json
