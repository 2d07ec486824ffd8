// The translation table and tr's rules for decorations and composed labels.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "ui/locale.h"

using namespace tarn;

namespace {

// Splits the table at line feeds and each row at '|', dropping nothing: "a|b\n" gives {a, b} and
// then {""}, and an empty table gives one row with one empty column. The row count test relies on
// that last empty row to see that the table ends with a line feed.
std::vector<std::vector<std::string>> pieces(std::string_view table) {
  std::vector<std::vector<std::string>> out;
  size_t start = 0;
  for (;;) {
    size_t end = table.find('\n', start);
    // Without a further line feed the length is npos, so the view runs to the table's end;
    // otherwise the line feed itself is left out.
    std::string_view row = table.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    std::vector<std::string> cols;
    size_t from = 0;
    // Takes the columns that have a bar after them. For "a|1|2|3" the bars are at 1, 3 and 5,
    // which gives a, 1 and 2; the 3 is added after the loop.
    for (size_t bar; (bar = row.find('|', from)) != std::string_view::npos; from = bar + 1)
      cols.emplace_back(row.substr(from, bar - from));
    cols.emplace_back(row.substr(from));
    out.push_back(cols);
    // Leaving only after the push keeps the last row. After a final line feed start equals the
    // table's size, where find gives npos and substr an empty view.
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return out;
}

// Loads the main table alone, so a text that only the other table's patterns cover, such as
// "Guardado: PNG", stays Spanish here. The locale is global, hence the reset after each test.
struct UiLocale : ::testing::Test {
  void SetUp() override {
    loadLocales(locales());
    locale.language = 0;
  }
  void TearDown() override { resetLocale(); }
  // The language stays set after the call, so a later tr in the same test uses it too.
  static std::string in(int lang, std::string_view text) {
    locale.language = lang;
    return tr(text);
  }
};

}  // namespace

// Pins the table's shape: 244 rows with 241 keys leave 3 surplus rows, and with three keys found
// more than once each of them is there exactly twice.
TEST_F(UiLocale, TableHasItsRowsKeysAndDuplicates) {
  auto rows = pieces(locales());
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows.back(), std::vector<std::string>{""});  // ends with a line feed
  rows.pop_back();
  EXPECT_EQ(rows.size(), 244u);
  std::map<std::string, int> seen;
  for (auto& r : rows) {
    // Stops the test at a row with a wrong column count. Reading r[0] for the message is fine even
    // then, as pieces gives each row at least one column.
    ASSERT_EQ(r.size(), 4u) << r[0];
    for (auto& c : r) EXPECT_FALSE(c.empty()) << r[0];
    seen[r[0]]++;
  }
  EXPECT_EQ(seen.size(), 241u);
  EXPECT_EQ(locale.dic.size(), 241u);
  std::set<std::string> twice;
  for (auto& [k, n] : seen)
    if (n > 1) twice.insert(k);
  EXPECT_EQ(twice, (std::set<std::string>{
                       "16 a 4096 px por lado. Tab cambia de campo.",
                       "Capas iniciales     Tinta  /  Color  /  Boceto",
                       "El modo ligero pausa el bucle al dibujar y reduce el filtrado.",
                   }));
  EXPECT_EQ(rows.front()[0], "Archivo");
  EXPECT_EQ(rows[240][0], "Dibujo bloqueado");
}

// If a translation were the key of another row, translating an already translated text would
// change it again. A translation equal to its own key is allowed.
TEST_F(UiLocale, TranslationsAreNeverKeysOfOtherRowsAndSurviveASecondPass) {
  for (auto& [key, cols] : locale.dic)
    for (int L = 1; L <= 3; L++) {
      auto other = locale.dic.find(cols[L]);
      EXPECT_TRUE(other == locale.dic.end() || other->first == key) << key << " -> " << cols[L];
      EXPECT_EQ(in(L, cols[L]), cols[L]) << key << " in " << L;
    }
}

TEST_F(UiLocale, TellingRows) {
  const std::vector<std::vector<std::string>> rows = {
      {"Archivo", "File", "Файл", "ファイル"},
      {"Listo", "Done", "Готово", "完了"},
      {"Dibujando...", "Drawing...", "Рисование...", "描画中..."},
      {"Capa oculta", "Hidden layer", "Слой скрыт", "非表示のレイヤー"},
      {"Dibujo bloqueado", "Layer locked", "Слой заблокирован", "ロック中"},
      {"Toca el lienzo", "Tap the canvas", "Коснитесь холста", "キャンバスをタップ"},
      {"¿Descartar los cambios sin guardar?", "Discard unsaved changes?", "Отменить несохранённые изменения?",
       "未保存の変更を破棄しますか？"},
      {"Trama", "Screen", "Экран", "スクリーン"},
      {"Sensib. %", "Pressure %", "Нажим %", "感度 %"},
      {"Ctrl + Enter   /   Nueva hoja", "Ctrl + Enter   /   New page", "Ctrl + Enter   /   Новый лист",
       "Ctrl + Enter   /   新しいページ"},
  };
  // The column number is the language number, and language 0 gives back the key itself.
  for (auto& r : rows)
    for (int L = 0; L < 4; L++) EXPECT_EQ(in(L, r[0]), r[L]) << r[0];
  EXPECT_EQ(in(1, "Tarn bebé"), "Baby Tarn");
  EXPECT_EQ(in(1, "Tarn Paint   /   Quill Harbor     -     Nuevo proyecto"),
            "Tarn Paint   /   Quill Harbor     -     New project");
  // The later of two rows with one key.
  EXPECT_EQ(in(1, "16 a 4096 px por lado. Tab cambia de campo."), "16 to 4096 px per side. Tab changes fields.");
  EXPECT_EQ(in(1, "El modo ligero pausa el bucle al dibujar y reduce el filtrado."),
            "Light mode pauses animation and reduces filtering as you draw.");
}

TEST_F(UiLocale, LoadingKeepsTheLaterRowAndSkipsMalformedOnes) {
  // Of these rows only "a" and "d" load: "b" has three columns, "c" has five and one line is
  // empty. The last row counts though no line feed ends it. A size of 2 also shows that loading
  // replaces the fixture's 241 entries.
  loadLocales("a|1|2|3\nb|x|y\na|4|5|6\nc|1|2|3|4\n\nd| d1 |d2|d3");
  EXPECT_EQ(locale.dic.size(), 2u);
  EXPECT_EQ(in(1, "a"), "4");
  EXPECT_EQ(in(3, "a"), "6");
  EXPECT_EQ(in(1, "b"), "b");
  EXPECT_EQ(in(1, "c|1|2|3|4"), "c|1|2|3|4");
  EXPECT_EQ(in(1, "d"), " d1 ");  // columns are not trimmed
}

// Spaces around a text, a leading "* " and trailing dots survive the translation. In a composed
// label only the part before the separator is translated: "Tinta    /    Boceto" keeps "Boceto".
// Case counts, "*Listo" without the space is not a marked text, and the languages 4 and -1 give
// the text back unchanged.
TEST_F(UiLocale, Lookup) {
  // language, text, shown
  const std::vector<std::tuple<int, std::string, std::string>> cases = {
      {0, "Listo", "Listo"},
      {0, "Grosor  4", "Grosor  4"},
      {1, "", ""},
      {1, "Listo", "Done"},
      {1, "  Listo  ", "  Done  "},
      {1, "Listo...", "Done..."},
      {1, "* Listo", "* Done"},
      {1, "* Plumilla", "* Nib"},
      {1, "Más pinceles...", "Brushes..."},
      {1, "Imagen como capa...", "Image as layer..."},
      {2, "\tListo\n", "\tГотово\n"},
      {1, "*Listo", "*Listo"},
      {1, "Grosor  12", "Size  12"},
      {2, "Grosor  12", "Размер  12"},
      {1, "Capas   [3 / 8]", "Layers   [3 / 8]"},
      {1, "Herramientas   /   Plumilla", "Tools   /   Plumilla"},
      {1, "Tinta    /    Boceto", "Ink    /    Boceto"},
      {1, "Hoja  /  7", "Page  /  7"},
      {1, "  Grosor  5", "  Grosor  5"},   // separator at 0, no row once trimmed
      {1, "Grosor   ", "Size   "},          // trimmed core is a key
      {1, "Guardado: PNG", "Guardado: PNG"},
      {1, "grosor  5", "grosor  5"},
      {3, "Sensib. %  80", "感度 %  80"},
      {3, "Pausa x10ms  8", "間隔 x10ms  8"},
      {4, "Listo", "Listo"},
      {-1, "Listo", "Listo"},
  };
  for (auto& [L, text, want] : cases) EXPECT_EQ(in(L, text), want) << "[" << text << "] in " << L;
}
