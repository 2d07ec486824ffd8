#include "project/json_reader.h"

#include "project/base64.h"

namespace tarn::json {

namespace {

// A copy of the text in which every integer literal of more than 19 digits
// gets a fraction, so that the parser reads it as a float instead of failing.
std::string widenLongIntegers(std::span<const uint8_t> b) {
  std::string out;
  out.reserve(b.size() + 64);
  size_t n = b.size(), i = 0;
  auto isDigit = [](uint8_t c) { return c >= '0' && c <= '9'; };
  while (i < n) {
    uint8_t c = b[i];
    // Strings are copied whole, so digits inside them stay as they are. A backslash skips two
    // bytes, which keeps an escaped quote from ending the string; the min below covers text cut
    // off in the middle.
    if (c == '"') {
      size_t j = i + 1;
      while (j < n && b[j] != '"') j += b[j] == '\\' ? 2 : 1;
      j = std::min(j + 1, n);
      out.append(reinterpret_cast<const char*>(&b[i]), j - i);
      i = j;
      continue;
    }
    if (c == '-' || isDigit(c)) {
      size_t j = i + (c == '-');
      size_t d = j;
      while (j < n && isDigit(b[j])) j++;
      out.append(reinterpret_cast<const char*>(&b[i]), j - i);
      bool integral = j >= n || (b[j] != '.' && b[j] != 'e' && b[j] != 'E');
      // The sign is not counted: "-12345678901234567890" has 20 digits and gets ".0". The largest
      // int64 has 19 digits, so it stays an integer.
      if (integral && j - d > 19) out += ".0";
      i = j;
      continue;
    }
    out.push_back(char(c));
    i++;
  }
  return out;
}

}  // namespace

simdjson::error_code parse(simdjson::dom::parser& parser, std::span<const uint8_t> bytes, Element& root) {
  // What the parser says of no bytes, without handing it a null buffer.
  if (bytes.empty()) return simdjson::EMPTY;
  auto err = parser.parse(bytes.data(), bytes.size()).get(root);
  if (err != simdjson::NUMBER_ERROR) return err;
  std::string wide = widenLongIntegers(bytes);
  if (wide.size() == bytes.size()) return err;
  return parser.parse(wide).get(root);
}

bool foldEqual(std::string_view key, std::string_view name) {
  size_t i = 0, j = 0;
  while (i < key.size() && j < name.size()) {
    uint8_t k = uint8_t(key[i]);
    uint8_t c = uint8_t(name[j]) | 0x20;
    if (k < 0x80) {
      if (k != uint8_t(name[j])) {
        uint8_t lk = k | 0x20;
        // Setting bit 0x20 also makes '[' equal to '{', hence the test that the result is a
        // letter.
        if (lk != c || lk < 'a' || lk > 'z') return false;
      }
      i++;
    } else if (c == 'k' && key.substr(i, 3) == "\xE2\x84\xAA") {
      i += 3;
    } else if (c == 's' && key.substr(i, 2) == "\xC5\xBF") {
      i += 2;
    } else {
      return false;
    }
    j++;
  }
  // Both must be used up, or "Wid" would match "Width".
  return i == key.size() && j == name.size();
}

int matchField(std::string_view key, std::span<const std::string_view> names, int& hint) {
  int n = int(names.size());
  // Keys in field order cost one comparison each. After a jump the hint restarts behind the field
  // found: with three names, matching the third sets it to 3, and the next key is searched from
  // the start.
  if (hint < n && names[size_t(hint)] == key) return hint++;
  for (int i = 0; i < n; i++)
    if (names[size_t(i)] == key) {
      hint = i + 1;
      return i;
    }
  // Runs only after the exact search, so names that differ just in case each get their own key.
  for (int i = 0; i < n; i++)
    if (foldEqual(key, names[size_t(i)])) {
      hint = i + 1;
      return i;
    }
  return -1;
}

bool readByte(Element e, uint8_t& v) {
  if (e.is_null()) return true;
  uint64_t x;
  // Negative numbers and fractions already fail as uint64; the second test rejects 256 and above.
  if (e.get_uint64().get(x) || x > 255) return false;
  v = uint8_t(x);
  return true;
}

bool readString(Element e, std::string& v) {
  if (e.is_null()) return true;
  std::string_view s;
  if (e.get_string().get(s)) return false;
  v.assign(s);
  return true;
}

bool readBytes(Element e, Bytes& v) {
  if (e.is_null()) {
    // Unlike the other readers, null replaces the old value here.
    v = Bytes();
    return true;
  }
  std::string_view s;
  if (e.get_string().get(s)) return false;
  ByteVec out;
  if (!base64Decode(s, out)) return false;
  v = Bytes(std::move(out));
  return true;
}

bool readRGBA(Element e, RGBA& v) {
  if (e.is_null()) return true;
  simdjson::dom::object o;
  if (e.get_object().get(o)) return false;
  // Keys of other lengths are skipped, a missing channel keeps its value, and the last of repeated
  // keys wins. On failure the channels read before stay changed.
  for (auto f : o) {
    std::string_view k = f.key;
    if (k.size() != 1) continue;
    bool ok = true;
    switch (k[0]) {
      case 'R': case 'r': ok = readByte(f.value, v.R); break;
      case 'G': case 'g': ok = readByte(f.value, v.G); break;
      case 'B': case 'b': ok = readByte(f.value, v.B); break;
      case 'A': case 'a': ok = readByte(f.value, v.A); break;
      default: break;
    }
    if (!ok) return false;
  }
  return true;
}

}  // namespace tarn::json
