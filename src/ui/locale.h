#pragma once
// Translation of the interface. All text is written in Spanish; the Spanish
// text is the key of a table with English, Russian and Japanese columns.
#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace tarn {

// Lets the dictionary be searched with a string_view, without a copy.
struct TextHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

struct LocaleState {
  // Spanish key -> the row's four columns (column 0 is the key itself).
  std::unordered_map<std::string, std::array<std::string, 4>, TextHash, std::equal_to<>> dic;
  int language = 0;  // 0 Spanish, 1 English, 2 Russian, 3 Japanese
  bool loaded = false;
};

extern LocaleState locale;

// The embedded table text: rows "es|en|ru|ja" each ended by a line feed.
std::string_view locales();

// Builds the dictionary from a table text: pieces split at line feeds, each
// with exactly four "|" fields becomes an entry, a later row overwriting an
// earlier one with the same key; other pieces are skipped.
void loadLocales(std::string_view table);
// Loads the embedded table (once; tr does it on first use too).
void loadLocales();

// The language (0..3) of a system locale name such as "en_US.UTF-8",
// "ru-RU" or "ja"; 0 (Spanish) for "es" and for every language the
// program does not have.
int languageOf(std::string_view localeName);

// The text in the current language; unchanged when language is 0 or nothing
// applies. Keeps "* " marks, "..." endings, surrounding spaces and the tail
// of composed labels ("Grosor  12" -> "Size  12").
std::string tr(std::string_view text);

}  // namespace tarn
