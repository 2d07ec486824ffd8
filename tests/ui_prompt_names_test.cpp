// What a person typed is never translated: every prompt starts from the
// stored text. Only the names the program made itself (the starting layers,
// "Capa 4", "Hoja 01", "Mi cuaderno", the stock brushes) are offered in the
// interface's language, and accepted unchanged they are stored as before, in
// their language-free form.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/stationery.h"
#include "tools/text.h"
#include "ui/own_names.h"
#include "ui/text_ui.h"
#include "ui_screen_fixture.h"

using namespace tarn;
using namespace tarn::testing;

namespace {

struct UiPromptNames : ScreenTest {
  void SetUp() override {
    ScreenTest::SetUp();
    resetLocale();
  }
  void TearDown() override {
    resetLocale();
    ScreenTest::TearDown();
  }
  // Opens the prompt of a command in language L, accepts what it offers and
  // returns what the field held.
  static std::string acceptOffered(const char* id, int L) {
    locale.language = L;
    action(id);
    renderUI();
    EXPECT_TRUE(bool(menus.prompt.submit)) << id;
    const std::string offered = menus.prompt.entry;
    accept();
    return offered;
  }
};

}  // namespace

TEST_F(UiPromptNames, ACaptionIsEditedAsItWasTyped) {
  placeText("Cerrar", 40, 40, "T · Cerrar");
  for (int L = 0; L < 4; L++) {
    EXPECT_EQ(acceptOffered("editText", L), "Cerrar") << L;  // not "Close", "Закрыть", "閉じる"
    const int64_t i = lastCaption();
    ASSERT_GE(i, 0);
    EXPECT_EQ(engine.doc.Strokes[size_t(i)].Caption, "Cerrar") << L;
    EXPECT_EQ(engine.doc.Names[size_t(engine.layer)], "T · Cerrar") << L;
  }
}

TEST_F(UiPromptNames, TheProgramsOwnLayerNameIsOfferedTranslatedAndKeptLanguageFree) {
  ASSERT_EQ(engine.doc.Names[size_t(engine.layer)], "Tinta");
  EXPECT_EQ(acceptOffered("rename", 2), "Тушь");
  EXPECT_EQ(engine.doc.Names[size_t(engine.layer)], "Tinta");
  EXPECT_EQ(acceptOffered("rename", 1), "Ink");
  EXPECT_EQ(engine.doc.Names[size_t(engine.layer)], "Tinta");
  // A new name is stored as typed; it stays as it is in every language.
  locale.language = 1;
  action("rename");
  menus.prompt.entry = "Cerrar";
  accept();
  EXPECT_EQ(engine.doc.Names[size_t(engine.layer)], "Cerrar");
  EXPECT_EQ(acceptOffered("rename", 1), "Cerrar");
  EXPECT_EQ(engine.doc.Names[size_t(engine.layer)], "Cerrar");
  EXPECT_EQ(shownName("Cerrar"), "Cerrar");
  // Typed over with the Spanish name: what was typed.
  action("rename");
  menus.prompt.entry = "Ink (mine)";
  accept();
  EXPECT_EQ(engine.doc.Names[size_t(engine.layer)], "Ink (mine)");
}

TEST_F(UiPromptNames, NumberedAndCopiedNamesAreTheProgramsToo) {
  action("add");
  const std::string made = engine.doc.Names[size_t(engine.layer)];
  ASSERT_TRUE(made.starts_with("Capa ")) << made;
  EXPECT_EQ(acceptOffered("rename", 3), "レイヤー " + made.substr(5));
  EXPECT_EQ(engine.doc.Names[size_t(engine.layer)], made);
  for (const char* n : {"Tinta", "Capa 12", "Hoja 03", "Mi cuaderno", "Tinta +", "Hoja 02 (copia)", "Boli azul escolar"})
    EXPECT_TRUE(programName(n)) << n;
  for (const char* n : {"", "Cerrar", "Capa", "Capa 1a", "Hoja de ruta", "Mi cuaderno de viaje", "Aceptar +"})
    EXPECT_FALSE(programName(n)) << n;
}

TEST_F(UiPromptNames, BookPageAndBrushNamesFollowTheSameRule) {
  book.bookName = "Mi cuaderno";
  engine.doc.Title = "Hoja 01";
  EXPECT_EQ(acceptOffered("bookname", 1), "My sketchbook");
  EXPECT_EQ(book.bookName, "Mi cuaderno");
  EXPECT_EQ(acceptOffered("pagetitle", 2), "Лист 01");
  EXPECT_EQ(engine.doc.Title, "Hoja 01");
  // A title the person typed that happens to be a word of the interface.
  engine.doc.Title = "Listo";
  EXPECT_EQ(acceptOffered("pagetitle", 1), "Listo");
  EXPECT_EQ(engine.doc.Title, "Listo");
}

TEST_F(UiPromptNames, TheSignatureAndTheNoteAreNeverTranslated) {
  menus.process.signature = "Listo";
  EXPECT_EQ(acceptOffered("sign", 1), "Listo");  // not "Done"
  EXPECT_EQ(menus.process.signature, "Listo");
  // Its button in the recording settings shows it as typed.
  std::vector<std::string> drawn;
  fonts.drawn = [&](std::string_view t, Face&) { drawn.emplace_back(t); };
  action("settings");
  renderUI();
  fonts.drawn = nullptr;
  EXPECT_NE(std::find(drawn.begin(), drawn.end(), "Signature: Listo"), drawn.end());
  EXPECT_EQ(std::find(drawn.begin(), drawn.end(), "Signature: Done"), drawn.end());
  closePopup();
  engine.doc.Note = "Tinta";
  EXPECT_EQ(acceptOffered("note", 2), "Tinta");
  EXPECT_EQ(engine.doc.Note, "Tinta");
}

TEST_F(UiPromptNames, ANameThePersonTypedIsShownAsTyped) {
  std::vector<std::string> drawn;
  fonts.drawn = [&](std::string_view t, Face&) { drawn.emplace_back(t); };
  engine.doc.Names[size_t(engine.layer)] = "Cerrar";
  locale.language = 1;
  renderUI();
  fonts.drawn = nullptr;
  bool seen = false, translated = false;
  for (const std::string& t : drawn) {
    seen = seen || t.find("Cerrar") != std::string::npos;
    translated = translated || t == "Close";  // the layer's row and the status line
  }
  EXPECT_TRUE(seen);
  EXPECT_FALSE(translated);
}

TEST_F(UiPromptNames, ABrushThePersonNamedIsShownAsNamed) {
  std::vector<std::string> drawn;
  fonts.drawn = [&](std::string_view t, Face&) { drawn.emplace_back(t); };
  auto shown = [&](const std::string& t) { return std::find(drawn.begin(), drawn.end(), t) != drawn.end(); };
  Nib mine = engine.nib;
  mine.Name = "Listo";
  stationery.bank.push_back(mine);
  engine.nib = mine;
  engine.customPen = true;
  locale.language = 1;
  renderUI();
  EXPECT_TRUE(shown("Listo"));  // the tools panel's title, not "Done"
  EXPECT_FALSE(shown("Done"));
  drawn.clear();
  action("station");
  renderUI();
  EXPECT_TRUE(shown("Listo"));  // its button in the brush list
  EXPECT_FALSE(shown("Done"));
  // A stock brush is the program's: shown translated.
  EXPECT_NE(shownName(stockNib(0).Name), stockNib(0).Name);
  fonts.drawn = nullptr;
}
