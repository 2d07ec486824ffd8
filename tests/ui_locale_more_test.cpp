// The rows of the interface's other texts beside the main table, and tr's
// pattern rows ("Guardado: {}") and texts of several lines.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "ui/locale.h"

using namespace tarn;

namespace {

using Row = std::vector<std::string>;

std::vector<Row> rowsOf(std::string_view table) {
  std::vector<Row> out;
  for (size_t start = 0; start < table.size();) {
    size_t end = table.find('\n', start);
    if (end == std::string_view::npos) end = table.size();
    std::string_view line = table.substr(start, end - start);
    start = end + 1;
    if (line.find('|') == std::string_view::npos) continue;  // a comment line
    Row cols;
    size_t from = 0;
    for (size_t bar; (bar = line.find('|', from)) != std::string_view::npos; from = bar + 1)
      cols.emplace_back(line.substr(from, bar - from));
    cols.emplace_back(line.substr(from));
    out.push_back(cols);
  }
  return out;
}

// The marks of a text, "{}" and the names' "{n}", in order ("n" for a name).
std::string marksOf(std::string_view s) {
  std::string out;
  for (size_t at = 0; at < s.size(); at++) {
    if (s.substr(at, 2) == "{}") out += '.', at++;
    else if (s.substr(at, 3) == "{n}") out += 'n', at += 2;
  }
  return out;
}
size_t marks(std::string_view s) { return marksOf(s).size(); }

std::vector<std::string> forms(std::string_view s) {
  std::vector<std::string> out;
  for (size_t from = 0;;) {
    const size_t at = s.find(kFormSeparator, from);
    out.emplace_back(s.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from));
    if (at == std::string_view::npos) return out;
    from = at + kFormSeparator.size();
  }
}

struct UiLocaleMore : ::testing::Test {
  void SetUp() override { resetLocale(); }
  void TearDown() override { resetLocale(); }
  static std::string in(int lang, std::string_view text) {
    locale.language = lang;
    return tr(text);
  }
};

}  // namespace

TEST_F(UiLocaleMore, RowsAreWholeAndApartFromTheMainTable) {
  std::set<std::string> mainKeys;
  for (const Row& r : rowsOf(locales())) mainKeys.insert(r[0]);
  std::set<std::string> seen;
  const auto rows = rowsOf(moreLocales());
  ASSERT_GT(rows.size(), 200u);
  for (const Row& r : rows) {
    ASSERT_EQ(r.size(), 4u) << r[0];
    EXPECT_FALSE(mainKeys.count(r[0])) << r[0] << " is a key of the main table";
    EXPECT_TRUE(seen.insert(r[0]).second) << r[0] << " twice";
    // A counted row has each language's number of forms, each form the marks of the key's first.
    const std::vector<std::string> key = forms(r[0]);
    const size_t wanted[4] = {2, 2, 3, 1};
    for (size_t L = 0; L < 4; L++) {
      const std::string& c = r[L];
      EXPECT_FALSE(c.empty()) << r[0];
      const std::vector<std::string> fs = forms(c);
      if (key.size() > 1) EXPECT_EQ(fs.size(), wanted[L]) << r[0] << " -> " << c;
      for (const std::string& f : fs) EXPECT_EQ(marksOf(f), marksOf(key[0])) << r[0] << " -> " << c;
    }
  }
}

TEST_F(UiLocaleMore, TheMainTableKeepsEveryOneOfItsRows) {
  // The later of two rows with one key is the one the main table itself keeps.
  std::map<std::string, Row> last;
  for (const Row& r : rowsOf(locales())) last[r[0]] = r;
  for (const auto& [key, r] : last) {
    auto it = locale.dic.find(key);
    ASSERT_NE(it, locale.dic.end()) << key;
    for (int L = 0; L < 4; L++) EXPECT_EQ(it->second[size_t(L)], r[size_t(L)]) << key;
  }
  EXPECT_EQ(locale.dic.size(), last.size() + rowsOf(moreLocales()).size());
}

TEST_F(UiLocaleMore, NoTranslationIsAnotherKeyAndASecondPassKeepsIt) {
  for (auto& [key, cols] : locale.dic)
    for (int L = 1; L <= 3; L++) {
      auto other = locale.dic.find(cols[size_t(L)]);
      EXPECT_TRUE(other == locale.dic.end() || other->first == key) << key << " -> " << cols[size_t(L)];
      if (marks(key) == 0) EXPECT_EQ(in(L, cols[size_t(L)]), cols[size_t(L)]) << key << " in " << L;
    }
}

TEST_F(UiLocaleMore, Lookup) {
  // language, text, shown
  const std::vector<std::tuple<int, std::string, std::string>> cases = {
      // menu entries with their key hints, whole or by their first part
      {1, "Nuevo...    Ctrl+N", "New...    Ctrl+N"},
      {1, "Anterior    Re Pág", "Previous    PgUp"},
      {2, "Intercambiar colores   X", "Поменять цвета   X"},
      {1, "* Invertir reproducción GIF", "* Reverse GIF replay"},
      {3, "Asignar grupo...", "グループを設定..."},
      // a variable part is kept, and itself translated when it has a row
      {1, "Guardado: PNG", "Saved: PNG"},
      {3, "Guardado: TARN", "保存しました: TARN"},
      {1, "Unidas en Tinta", "Merged into Ink"},
      {3, "Unidas en Mi capa", "Mi capa に結合しました"},
      {1, "Usa la extensión .gif", "Use the .gif extension"},
      {1, "Hoja 02 (copia)", "Page 02 (copy)"},
      {2, "Tinta + +", "Тушь + +"},
      {1, "Capa 12", "Layer 12"},
      {2, "7 líneas recoloreadas", "Перекрашено 7 линий"},
      {1, "Proceso de dibujo    -    3 / 10 trazos", "Drawing replay    -    3 / 10 strokes"},
      // an empty variable part fits no pattern
      {1, "Guardado: ", "Guardado: "},
      {1, "Unidas en ", "Unidas en "},
      {1, "Proceso de dibujo    -     /  trazos", "Proceso de dibujo    -     /  trazos"},
      // Spanish never consults the table
      {0, "Guardado: PNG", "Guardado: PNG"},
      // several lines, each on its own
      {1, "Dibuja primero\n\nLista vacía", "Draw something first\n\nList cleared"},
      {2, "Tinta\nsin fila", "Тушь\nsin fila"},
      {1, "sin fila", "sin fila"},
  };
  for (auto& [L, text, want] : cases) EXPECT_EQ(in(L, text), want) << "[" << text << "] in " << L;
}

TEST_F(UiLocaleMore, TranslatableTellsTextsWithARow) {
  for (const char* t : {"Listo", "* Listo", "Grosor  4", "Guardado: PNG", "Hoja 3 (copia)", "Tinta\n\nBoceto"})
    EXPECT_TRUE(translatable(t)) << t;
  for (const char* t : {"", "sin fila", "Guardado: ", "Tinta\nsin fila", "12 px"}) EXPECT_FALSE(translatable(t)) << t;
}

TEST_F(UiLocaleMore, PatternsOfATableTextFitTheirMarks) {
  loadLocales("{} y {}|{} and {}|{} и {}|{}と{}\nA {}{} B|x|y|z\nDe {}|From {}|От {}|{}から\nDe {} a {}|From {} to {}|От {} до {}|{}から{}まで\n");
  EXPECT_EQ(in(1, "uno y dos"), "uno and dos");
  EXPECT_EQ(in(3, "uno y dos y tres"), "unoとdosとtres");  // split at the first, the rest translated again
  EXPECT_EQ(in(1, "De 1 a 5"), "From 1 to 5");           // the longer fixed text wins
  EXPECT_EQ(in(1, "De casa"), "From casa");
  EXPECT_EQ(in(1, "A 12 B"), "A 12 B");  // touching marks make no pattern
  EXPECT_EQ(in(1, " y dos"), " y dos");
}

// Counted texts take the form each language's rule gives the number: one and
// other in Spanish and English, 1 / 2-4 / 5+ in Russian with 11-14 in the
// last, one form in Japanese.
TEST_F(UiLocaleMore, CountedTextsTakeEachLanguagesPluralForm) {
  const std::vector<std::tuple<int64_t, int, int>> rule = {
      // n, Russian form, Spanish and English form
      {0, 2, 1},   {1, 0, 0},   {2, 1, 1},   {4, 1, 1},   {5, 2, 1},   {11, 2, 1},  {12, 2, 1}, {14, 2, 1},
      {21, 0, 1},  {22, 1, 1},  {25, 2, 1},  {101, 0, 1}, {111, 2, 1}, {112, 2, 1}, {-1, 0, 0}, {1000001, 0, 1},
  };
  for (auto& [n, ru, es] : rule) {
    EXPECT_EQ(pluralForm(2, n), ru) << n;
    EXPECT_EQ(pluralForm(0, n), es) << n;
    EXPECT_EQ(pluralForm(1, n), es) << n;
    EXPECT_EQ(pluralForm(3, n), 0) << n;
  }
  EXPECT_EQ(counted("{} trazo¦{} trazos", 1), "1 trazo");  // never "1 trazos"
  EXPECT_EQ(counted("{} trazo¦{} trazos", 0), "0 trazos");
  EXPECT_EQ(counted("{} / {} hoja¦{} / {} hojas", 1, {"1", "1"}), "1 / 1 hoja");
  const std::vector<std::tuple<int, std::string, std::string>> cases = {
      {0, "1 trazo", "1 trazo"},
      {1, "1 trazo", "1 stroke"},
      {1, "3 trazos", "3 strokes"},
      {2, "1 trazo", "1 штрих"},
      {2, "3 trazos", "3 штриха"},
      {2, "11 trazos", "11 штрихов"},
      {2, "21 trazos", "21 штрих"},
      {2, "24 trazos", "24 штриха"},
      {2, "25 trazos", "25 штрихов"},
      {3, "25 trazos", "25 ストローク"},
      {2, "1 línea recoloreada", "Перекрашена 1 линия"},
      {2, "3 líneas recoloreadas", "Перекрашены 3 линии"},
      {1, "1 línea recoloreada", "1 line recolored"},
      {2, "2 / 21 hojas", "2 / 21 лист"},
      {2, "Proceso de dibujo    -    0 / 3 trazos", "Процесс рисования    -    0 / 3 штриха"},
      {1, "Proceso de dibujo    -    1 / 1 trazo", "Drawing replay    -    1 / 1 stroke"},
      // not a number where the count goes: no row fits
      {1, "muchos trazos", "muchos trazos"},
  };
  for (auto& [L, text, want] : cases) EXPECT_EQ(in(L, text), want) << "[" << text << "] in " << L;
}

// A pattern filled with a person's own text keeps that text as it is; a
// name mark translates only the program's own names.
TEST_F(UiLocaleMore, PatternsFilledWithTypedTextKeepIt) {
  EXPECT_EQ(in(1, "Unidas en Cerrar"), "Merged into Cerrar");
  EXPECT_EQ(in(1, "Unidas en Tinta"), "Merged into Ink");
  EXPECT_EQ(in(2, "Cerrar +"), "Cerrar +");
  EXPECT_EQ(in(2, "Tinta + +"), "Тушь + +");
  EXPECT_EQ(in(1, "Listo (copia)"), "Listo (copy)");
  EXPECT_EQ(in(1, "Hoja 02 (copia)"), "Page 02 (copy)");
  locale.language = 1;
  EXPECT_EQ(trWith("Firma: {n}", {"Listo"}), "Signature: Listo");
  EXPECT_EQ(tr("Firma: Listo"), "Signature: Listo");  // a name: not "Signature: Done"
  locale.language = 2;
  EXPECT_EQ(trWith("Firma: {n}", {"Cerrar"}), "Подпись: Cerrar");
  locale.language = 0;
  EXPECT_EQ(trWith("Firma: {n}", {"Listo"}), "Firma: Listo");
  EXPECT_EQ(trWith("sin fila {}", {"x"}), "sin fila x");
}
