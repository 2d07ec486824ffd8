#pragma once
// Translation of the interface. All text is written in Spanish; the Spanish
// text is the key of a table with English, Russian and Japanese columns.
#include <array>
#include <functional>
#include <vector>
#include <string>
#include <string_view>
#include <unordered_map>

namespace tarn {

// Lets the dictionary be searched with a string_view, without a copy.
struct TextHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

// A row whose key holds "{}" where a caller puts a variable part (a file
// kind, a number): "Guardado: {}" | "Saved: {}" | ... The key split at its
// marks; the translations put the parts back in the same order, each part
// itself translated. A "{n}" mark stands for a name (of a layer, a page, the
// signature): it is translated only when it is one the program gave, and a
// name a person typed stays as it is ("Unidas en {n}").
struct TextPattern {
  std::vector<std::string> pieces;  // the fixed text around the marks, one more than the marks
  std::string key;
  int form = -1;  // in a counted row, which of its Spanish forms this is; -1 in other rows
  std::vector<bool> names;  // per mark: "{n}", a name (translated only when the program gave it)
};

// A counted row holds one form per plural category, separated by "¦", in
// each column: "{} trazo¦{} trazos" | "{} stroke¦{} strokes" |
// "{} штрих¦{} штриха¦{} штрихов" | "{} ストローク". The number of the
// last mark chooses the form by the language's rule.
inline constexpr std::string_view kFormSeparator = "¦";

struct LocaleState {
  // Spanish key -> the row's four columns (column 0 is the key itself).
  std::unordered_map<std::string, std::array<std::string, 4>, TextHash, std::equal_to<>> dic;
  std::vector<TextPattern> patterns;  // the rows with "{}" marks, longest fixed text first
  int language = 0;  // 0 Spanish, 1 English, 2 Russian, 3 Japanese
  bool loaded = false;
};

extern LocaleState locale;

// The embedded table text: rows "es|en|ru|ja" each ended by a line feed.
std::string_view locales();
// The rows of every other text the interface draws (menu entries with their
// key hints, messages, dialog texts), kept apart from the main table in the
// same format; their keys are not keys of the main table.
std::string_view moreLocales();

// Builds the dictionary from a table text: pieces split at line feeds, each
// with exactly four "|" fields becomes an entry, a later row overwriting an
// earlier one with the same key; other pieces are skipped.
void loadLocales(std::string_view table);
// Adds a table text's rows to the dictionary in the same way, without clearing it.
void addLocales(std::string_view table);
// Loads the embedded tables (once; tr does it on first use too): the rows of
// the main table win over any of the other rows with the same key.
void loadLocales();
// Spanish again, with both embedded tables loaded.
void resetLocale();

// The language (0..3) of a system locale name such as "en_US.UTF-8",
// "ru-RU" or "ja"; 0 (Spanish) for "es" and for every language the
// program does not have.
int languageOf(std::string_view localeName);

// The text in the current language; unchanged when language is 0 or nothing
// applies. Keeps "* " marks, "..." endings, surrounding spaces and the tail
// of composed labels ("Grosor  12" -> "Size  12"). Last, a text that a
// pattern row fits ("Guardado: PNG" for "Guardado: {}") gets the row's
// translation with the variable parts put in, each itself through tr.
std::string tr(std::string_view text);

// Which form of a counted row a number takes in a language: Spanish and
// English 0 for 1 and 1 for any other number; Russian 0 for 1, 21, 31...
// (not 11), 1 for 2-4, 22-24... (not 12-14) and 2 for the rest; Japanese
// has one form, 0.
int pluralForm(int language, int64_t n);

// The Spanish text of a counted row for n: the form Spanish takes for n,
// its marks filled in order with parts (with n itself when parts is empty).
// tr turns the result into the current language with the right form.
std::string counted(std::string_view forms, int64_t n, const std::vector<std::string>& parts = {});

// A pattern row's text in the current language with its marks filled in
// order by parts kept as they are (names a person typed): "Firma: {}" with
// "Listo" gives "Signature: Listo" in English, never "Signature: Done".
std::string trWith(std::string_view key, const std::vector<std::string>& parts);

// Whether tr finds a row for the text (as a whole, decorated, composed or by
// a pattern): the text has its form in every language.
bool translatable(std::string_view text);

}  // namespace tarn
