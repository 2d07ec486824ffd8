/*
 * Number formatting, string escaping, base64 and the writer's nesting are checked here one at a
 * time, below the level of whole pages. Fixed tables pin the exact text for chosen inputs, and a
 * long pseudo-random run compares formatFloat with the standard library's conversions. Each writer
 * is used once: values go in, finish() hands over the bytes, and those end with a line feed that
 * the expected texts must allow for.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "project/base64.h"
#include "project/json_writer.h"
#include "project_fixture.h"

using namespace tarn;
using projtest::text;

namespace {

std::string floatText(double v) {
  char buf[40];
  // The text ends where formatFloat's return value says, not at a terminator.
  return std::string(buf, formatFloat(buf, v));
}

std::string stringText(std::string_view s) {
  JsonWriter w;
  w.string(s);
  std::string out = text(w.finish());
  return out.substr(0, out.size() - 1);  // without the line feed
}

}  // namespace

TEST(JsonWriter, FloatsAreShortestInGoNotation) {
  struct Case { double v; const char* want; };
  const Case cases[] = {
      {0, "0"},
      {-0.0, "-0"},
      {3, "3"},
      {-2.5, "-2.5"},
      {0.1, "0.1"},
      {1.0 / 3, "0.3333333333333333"},
      {1234.5678, "1234.5678"},
      {1e-6, "0.000001"},
      {1.234e-6, "0.000001234"},
      {1e-7, "1e-7"},
      {-1.5e-7, "-1.5e-7"},
      {1e-10, "1e-10"},
      {5e-324, "5e-324"},
      {1e20, "100000000000000000000"},
      {123456789012345678901.0, "123456789012345680000"},
      {9007199254740992.0, "9007199254740992"},
      {1152921504606846976.0, "1152921504606847000"},
      {999999999999999900000.0, "999999999999999900000"},
      {1e21, "1e+21"},
      {1e100, "1e+100"},
      {1.7976931348623157e308, "1.7976931348623157e+308"},
      {std::numeric_limits<double>::quiet_NaN(), "null"},
  };
  // The plain form runs from 1e-6 up to just below 1e21, and exponents are not padded: 1e-7, not
  // 1e-07. Only the digits needed to read the value back are kept, with zeros after them, so
  // 1152921504606846976 prints as 1152921504606847000.
  for (const Case& c : cases) EXPECT_EQ(floatText(c.v), c.want) << c.want;
}

// Over many magnitudes: the text reads back to the same double, carries the
// shortest digits, and is plain exactly for 1e-6 <= |v| < 1e21.
TEST(JsonWriter, FloatsReadBackWithTheShortestDigits) {
  // A fixed seed makes each run produce the same values, so a failure can be repeated. The
  // unsigned multiplication below wraps by definition.
  uint64_t seed = 99;
  for (int i = 0; i < 200000; i++) {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    double v;
    if (i % 2) {
      // The shift clears the sign bit and drops the lowest bit of seed, which is then free to
      // choose the sign further down.
      uint64_t bits = seed >> 1;  // any finite positive double, then a sign
      std::memcpy(&v, &bits, 8);
      if (!std::isfinite(v)) continue;
    } else {
      // The top 53 bits divided by 2^53 give a fraction in [0, 1), scaled by 10^-25 to 10^24. That
      // puts values on both sides of the two limits for plain notation.
      v = double(seed >> 11) / 9007199254740992.0 * std::pow(10.0, int(seed % 50) - 25);
    }
    if (seed & 1) v = -v;
    std::string s = floatText(v);
    double back = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), back);
    ASSERT_EQ(r.ptr, s.data() + s.size()) << s;
    ASSERT_EQ(back, v) << s;
    double a = std::fabs(v);
    bool plain = a == 0 || (a >= 1e-6 && a < 1e21);
    ASSERT_EQ(s.find('e') == std::string::npos, plain) << s;
    char sci[40];
    // Without a precision argument to_chars gives the shortest digits that read back exactly,
    // which makes it the reference.
    std::string shortest(sci, std::to_chars(sci, sci + 40, v, std::chars_format::scientific).ptr);
    // Reduces a number to its significant digits so that notation does not matter: "0.000001234"
    // and "1.234e-06" both become "1234".
    auto digits = [](const std::string& t) {
      std::string d;
      for (char c : t.substr(0, t.find('e')))
        if (c >= '0' && c <= '9') d += c;
      // For zero there is no other digit and the search returns npos. The min then erases the
      // whole string, so zero becomes empty on both sides.
      d.erase(0, std::min(d.find_first_not_of('0'), d.size()));
      while (!d.empty() && d.back() == '0') d.pop_back();
      return d;
    };
    ASSERT_EQ(digits(s), digits(shortest)) << s << " " << shortest;
  }
}

TEST(JsonWriter, StringsAreEscapedLikeGo) {
  struct Case { std::string in, want; };
  const Case cases[] = {
      {"plain text", "\"plain text\""},
      {"a\"b\\c", "\"a\\\"b\\\\c\""},
      {"\n\r\t", "\"\\n\\r\\t\""},
      {"\b\f", "\"\\u0008\\u000c\""},
      {std::string("\x00\x01\x1f", 3), "\"\\u0000\\u0001\\u001f\""},
      {"<a&b>", "\"\\u003ca\\u0026b\\u003e\""},
      {"\u2028\u2029", "\"\\u2028\\u2029\""},
      {"\u2027\x7f", "\"\u2027\x7f\""},
      {"ñ日本🎨", "\"ñ日本🎨\""},
      {"\xEF\xBF\xBD", "\"\xEF\xBF\xBD\""},
      {"a\xff", "\"a\xEF\xBF\xBD\""},
      {"x\xC3", "\"x\xEF\xBF\xBD\""},                                      // truncated sequence
      {"\xE2\x82z", "\"\xEF\xBF\xBD\xEF\xBF\xBDz\""},                       // one per byte
      {"\xC0\xAF", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},                         // overlong
      {"\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},         // surrogate
      {"\xF4\x90\x80\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},  // over U+10FFFF
  };
  for (const Case& c : cases) EXPECT_EQ(stringText(c.in), c.want) << c.want;
}

TEST(JsonWriter, Base64RoundTripsAndRefusesBadText) {
  struct Case { const char* in; const char* want; };
  const Case cases[] = {{"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="},
                        {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}};
  for (const Case& c : cases) {
    JsonWriter w;
    w.bytes(Bytes::of(std::string_view(c.in)));
    EXPECT_EQ(text(w.finish()), "\"" + std::string(c.want) + "\"\n");
    ByteVec back;
    ASSERT_TRUE(base64Decode(c.want, back));
    EXPECT_EQ(text(back), c.in);
  }
  ByteVec all(256);
  for (int i = 0; i < 256; i++) all[size_t(i)] = uint8_t(i);
  // The encoder fills storage that the caller has already sized. For 256 bytes that is 86 groups
  // of 4, or 344 characters, the last group padded.
  std::string enc(base64Length(all.size()), ' ');
  base64Encode(all, reinterpret_cast<uint8_t*>(enc.data()));
  ByteVec back;
  ASSERT_TRUE(base64Decode(enc, back));
  EXPECT_EQ(back, all);
  // The vector still holds 256 bytes from the call above, so this also shows that decoding
  // replaces old content.
  ASSERT_TRUE(base64Decode("Zm9v\r\nYg==", back));  // line breaks are skipped
  EXPECT_EQ(text(back), "foob");
  // Only line breaks are skipped, so the space in "Zm 9v" is refused, as is any data after
  // padding.
  for (const char* bad : {"Zg=", "Zg=a", "Z===", "====", "@@@@", "Zm9vY", "Zg==Zg==", "Zm 9v"})
    EXPECT_FALSE(base64Decode(bad, back)) << bad;
}

TEST(JsonWriter, NullAndEmptyAreDifferent) {
  JsonWriter w;
  w.beginObject();
  w.key("a"), w.bytes(Bytes());
  w.key("b"), w.bytes(Bytes(ByteVec{}));
  w.key("c"), w.beginArray(), w.endArray();
  w.key("d"), w.null();
  w.key("e"), w.beginObject(), w.endObject();
  // The smallest 64-bit integer is spelled as a subtraction because 9223372036854775808 does not
  // fit a signed literal.
  w.key("f"), w.beginArray(), w.integer(-9223372036854775807 - 1), w.boolean(false), w.number(0.5), w.string(""),
      w.endArray();
  w.endObject();
  EXPECT_EQ(text(w.finish()), "{\"a\":null,\"b\":\"\",\"c\":[],\"d\":null,\"e\":{},\"f\":[-9223372036854775808,false,0.5,\"\"]}\n");
}
