// What the main screen and its dialogs say in another language: the tools
// panel keeps the tool's Spanish name, default names of the project are shown
// translated, the text prompt offers its accept button as the default.
#include <algorithm>
#include <string>
#include <vector>

#include "ui/font.h"
#include "ui_screen_fixture.h"

using namespace tarn;
using namespace tarn::testing;

namespace {

struct UiScreenWording : ScreenTest {
  std::vector<std::string> drawn;
  void SetUp() override {
    ScreenTest::SetUp();
    resetLocale();
    fonts.drawn = [this](std::string_view t, Face&) { drawn.emplace_back(t); };
  }
  void TearDown() override {
    fonts.drawn = nullptr;
    resetLocale();
    ScreenTest::TearDown();
  }
  bool shown(const std::string& text) const { return std::find(drawn.begin(), drawn.end(), text) != drawn.end(); }
  void paintIn(int lang) {
    locale.language = lang;
    drawn.clear();
    renderUI();
  }
};

}  // namespace

TEST_F(UiScreenWording, TheToolsPanelKeepsTheToolsSpanishName) {
  selectTool(1);
  paintIn(1);
  EXPECT_TRUE(shown("Tools   /   Grafito"));
  EXPECT_TRUE(shown("Preview   /   Graphite"));  // the sample box translates it
  paintIn(3);
  EXPECT_TRUE(shown("ツール   /   Grafito"));
  paintIn(0);
  EXPECT_TRUE(shown("Herramientas   /   Grafito"));
}

TEST_F(UiScreenWording, DefaultNamesAreShownInTheLanguage) {
  engine.doc.Title = "Hoja 01";
  paintIn(1);
  EXPECT_TRUE(shown("Book   /   My sketchbook")) << book.bookName;
  EXPECT_TRUE(std::any_of(drawn.begin(), drawn.end(), [](const std::string& t) { return t.starts_with("Page 01   "); }));
  EXPECT_TRUE(shown("READY"));
  // A name of the user's own stays as it is.
  book.bookName = "Cuaderno de viaje";
  paintIn(1);
  EXPECT_TRUE(shown("Book   /   Cuaderno de viaje"));
}

TEST_F(UiScreenWording, ThePromptsAcceptButtonIsTheDefault) {
  locale.language = 2;
  editName("Tinta", "Nombre de capa", [](const std::string&) {});
  paintIn(2);
  EXPECT_EQ(menus.prompt.entry, "Тушь");  // the program's own name, as the layer list shows it
  // The button at its place (202, h - 36) in the 400 x 119 frame, drawn down.
  const int x = kit.sw / 2 - 200 + 202, y = kit.sh / 2 - 116 + 119 - 36;
  EXPECT_EQ(px(x, y), dark);            // the top-left edge is dark when down
  EXPECT_EQ(px(x + 89, y + 22), white); // the bottom-right edge is light
  EXPECT_EQ(px(x + 3, y + 3), onFace);
  EXPECT_TRUE(shown("ОК"));
}
