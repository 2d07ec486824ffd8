// UTF-8 inside, UTF-16 at the system's calls.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "project/wide_path.h"

namespace {

TEST(WidePath, RoundTripsOfEveryPlane) {
  const char* texts[] = {"", "a", "ñandú", "тетрадь", "スケッチ帳", "\xF0\x9F\x8E\xA8 tarn", "C:\\Users\\Zoë\\Dibujos"};
  for (const char* t : texts) EXPECT_EQ(tarn::narrow(tarn::widen(t)), t) << t;
  EXPECT_EQ(tarn::widen("\xF0\x9F\x8E\xA8"), (std::wstring{wchar_t(0xD83C), wchar_t(0xDFA8)}));
}

TEST(WidePath, BrokenSequencesBecomeReplacementCharacters) {
  // A cut UTF-8 sequence and a lone UTF-16 surrogate give U+FFFD, not a crash or an empty text.
  std::wstring w = tarn::widen("a\xC3");
  ASSERT_EQ(w.size(), 2u);
  EXPECT_EQ(w[1], wchar_t(0xFFFD));
  std::wstring lone{L'b', wchar_t(0xD800), L'c'};
  EXPECT_EQ(tarn::narrow(lone), "b\xEF\xBF\xBD" "c");
}

TEST(WidePath, ShortPathsKeepTheirFormWithBackslashes) {
  EXPECT_EQ(tarn::winPath("C:/Users/ana/a.tarn"), L"C:\\Users\\ana\\a.tarn");
  EXPECT_EQ(tarn::winPath("dibujo.tarn"), L"dibujo.tarn");
}

TEST(WidePath, LongPathsTakeTheExtendedForm) {
  std::string name(300, 'n');
  EXPECT_EQ(tarn::winPath("C:/d/" + name), L"\\\\?\\C:\\d\\" + std::wstring(300, L'n'));
  EXPECT_EQ(tarn::winPath("\\\\server\\share\\" + name), L"\\\\?\\UNC\\server\\share\\" + std::wstring(300, L'n'));
  // Already extended: taken literally.
  EXPECT_EQ(tarn::winPath("\\\\?\\C:\\x/y"), L"\\\\?\\C:\\x/y");
}

TEST(WidePath, SystemErrorsHaveText) {
  EXPECT_FALSE(tarn::winError(ERROR_FILE_NOT_FOUND).empty());
  EXPECT_NE(tarn::winError(ERROR_FILE_NOT_FOUND).back(), '\n');
  EXPECT_FALSE(tarn::winError(0xDEADBEEF).empty());
}

}  // namespace
