// The new-project form: typed sizes, their limits, Tab, presets, the
// choices and what a created project starts with.
#include "ui/keys.h"
#include "ui/kit.h"
#include "ui/new_project.h"
#include "ui_input_fixture.h"

using namespace tarn;

namespace {

// Exercises the new-project form by key presses and by mouse presses on its laid-out controls.
// newForm opens it with the current page size as text; Enter or the create button checks both
// sizes, and a valid pair replaces engine.doc and closes the form. The flag form.replace ties
// typing to focus: after opening, Tab, a preset or a press on a field, the next digit starts the
// field afresh instead of being appended.
struct UiFormNewProject : tarn::testing::InputTest {
  void SetUp() override {
    InputTest::SetUp();
    newForm();
  }
  static void type(const std::string& keys) {
    // Tab, newline and backspace characters become their keys; other characters are sent as their
    // own code, which suits digits and capitals.
    for (char c : keys) keyDown(c == '\t' ? vk::tab : c == '\n' ? vk::enter : c == '\b' ? vk::back : int(c));
  }
  // Lays the form out and presses window pixel (x, y) relative to its centre.
  static void press(int dx, int dy) {
    // Hits exist only after a layout, so one is run before each press. Offsets are taken from the
    // window's centre.
    beginLayout();
    dialogNew();
    kit.cursor = {kit.sw / 2 + dx, kit.sh / 2 + dy};
    pressHit(kit.cursor);
  }
};

}  // namespace

TEST_F(UiFormNewProject, OpensOnTheCurrentPageSize) {
  EXPECT_TRUE(form.open);
  EXPECT_EQ(form.fields[0], "1080");
  EXPECT_EQ(form.fields[1], "1350");
  EXPECT_EQ(form.focus, 0);
  EXPECT_TRUE(form.replace);
}

TEST_F(UiFormNewProject, TypedSizesMakeTheNewPage) {
  // The first digit of each field has to replace the old text: "1080" already has the four digits
  // a field may hold, so appending would lose "600".
  type("600\t720\n");
  EXPECT_FALSE(form.open);
  EXPECT_EQ(engine.doc.W, 600);
  EXPECT_EQ(engine.doc.H, 720);
  EXPECT_EQ(engine.message, "Nuevo proyecto");
}

TEST_F(UiFormNewProject, SizesOutsideSixteenToFourThousandNinetySixAreRefused) {
  const struct {
    const char* w;
    const char* h;
    bool ok;
  } cases[] = {{"15", "100", false}, {"16", "16", true},   {"4096", "4096", true}, {"4097", "100", false},
               {"100", "15", false}, {"", "100", false},   {"0", "100", false},    {"0016", "0300", true}};
  for (auto c : cases) {
    // Run again for each case, because an accepted size replaces the page and a refused one leaves
    // the form open with a warning.
    SetUp();
    // Written directly, so that both fields can hold exactly the text of the case, even none.
    form.fields = {c.w, c.h};
    keyDown(vk::enter);
    EXPECT_EQ(form.open, !c.ok) << c.w << " x " << c.h;
    if (c.ok) {
      // stoi reads base 10, so "0016" is 16 and "0300" is 300, not octal.
      EXPECT_EQ(engine.doc.W, std::stoi(c.w));
      EXPECT_EQ(engine.doc.H, std::stoi(c.h));
      EXPECT_TRUE(form.warning.empty());
    } else {
      EXPECT_EQ(form.warning, "Usa de 16 a 4096 píxeles por lado.");
      EXPECT_EQ(engine.doc.W, 1080);  // nothing else changed
    }
  }
}

TEST_F(UiFormNewProject, AFieldHoldsAtMostFourDigits) {
  // The fifth digit is dropped; it does not push out the first.
  type("12345");
  EXPECT_EQ(form.fields[0], "1234");
}

TEST_F(UiFormNewProject, KeypadDigitsAndBackspace) {
  // Keypad digits have key codes of their own, so they are mixed here with a digit from the main
  // row.
  keyDown(vk::numpad0 + 7);
  keyDown(vk::numpad0 + 0);
  keyDown('5');
  EXPECT_EQ(form.fields[0], "705");
  type("\b");
  EXPECT_EQ(form.fields[0], "70");
  type("\t\b");  // right after Tab, Backspace clears the whole field
  EXPECT_EQ(form.fields[1], "");
  EXPECT_EQ(form.fields[0], "70");
}

TEST_F(UiFormNewProject, ADigitRightAfterTabReplacesTheField) {
  type("\t9");
  EXPECT_EQ(form.focus, 1);
  EXPECT_EQ(form.fields[1], "9");
  // A second Tab wraps from the last field back to the first.
  type("\t8");
  EXPECT_EQ(form.focus, 0);
  EXPECT_EQ(form.fields[0], "8");
}

TEST_F(UiFormNewProject, OtherKeysDoNothing) {
  const auto before = form.fields;
  type("AZ ");
  keyDown(vk::f1);
  keyDown(vk::left);
  EXPECT_EQ(form.fields, before);
  EXPECT_TRUE(form.open);
  EXPECT_EQ(engine.tool, 0);  // no hotkey either
}

TEST_F(UiFormNewProject, APresetFillsBothFieldsAndTheNextDigitReplaces) {
  // Cleared so that finding it set afterwards can only come from pressing the preset.
  form.replace = false;
  press(-98 + 5, -31 + 5);  // 600 x 720, the first preset of the second row
  EXPECT_EQ(form.fields[0], "600");
  EXPECT_EQ(form.fields[1], "720");
  EXPECT_TRUE(form.replace);
  type("5");
  EXPECT_EQ(form.fields[0], "5");
  // Presets are 130 px apart across and 26 px apart down: this is the third column, one row above
  // the -31 row. The extra 5 px land inside the button.
  press(-98 + 130 * 2 + 5, -57 + 5);  // 1920 x 1080
  EXPECT_EQ(form.fields[0], "1920");
  EXPECT_EQ(form.fields[1], "1080");
}

TEST_F(UiFormNewProject, PressingAFieldFocusesIt) {
  press(198 - 49 + 10, -95 + 10);
  EXPECT_EQ(form.focus, 1);
  EXPECT_TRUE(form.replace);
  type("77");
  EXPECT_EQ(form.fields[1], "77");
}

TEST_F(UiFormNewProject, TheChoicesReachTheNewProject) {
  press(97 + 10, -133 + 10);     // "Cuaderno"
  // Paper choices are 78 px apart, so the one with index 3 starts at -98 + 234 = 136 from the
  // centre. That index is the value expected in paperChoice and PaperType.
  press(-98 + 78 * 3 + 10, 12);  // "Puntos"
  EXPECT_TRUE(form.bookChoice);
  EXPECT_EQ(form.paperChoice, 3);
  press(184 + 10, 122 + 10);  // "Crear   Enter"
  EXPECT_FALSE(form.open);
  EXPECT_TRUE(book.notebook);
  EXPECT_EQ(engine.doc.PaperType, 3);
}

TEST_F(UiFormNewProject, EscAndCancelClose) {
  keyDown(vk::escape);
  EXPECT_FALSE(form.open);
  // Esc has closed the form, so it is opened again for the button.
  newForm();
  press(78 + 10, 122 + 10);  // "Cancelar"
  EXPECT_FALSE(form.open);
  EXPECT_EQ(engine.doc.W, 1080);
}

TEST_F(UiFormNewProject, ANewProjectIsOneFreshPageWhateverCameBefore) {
  kit.cursor = {300, 260};
  // The form opened by SetUp is closed first, so that the press draws on the page.
  form.open = false;
  down(1);
  up();
  book.bookName = "Viejo";
  book.jacket = Bytes(ByteVec{1, 2, 3});
  book.back = Bytes(ByteVec{4});
  book.binding = 2;
  book.pages = Slice<Doc>({engine.doc, engine.doc, engine.doc});
  // The last of three pages; kept after the reset, this index would lie outside the single new
  // page.
  book.page = 2;
  hist.trial = true;
  screen.rotation = 1;
  layerList.scroll = 4;
  newForm();
  type("512\t512\n");
  EXPECT_EQ(engine.doc.W, 512);
  EXPECT_TRUE(engine.doc.Strokes.empty());
  EXPECT_TRUE(hist.history.empty());
  EXPECT_EQ(engine.doc.Title, "Hoja 01");
  EXPECT_EQ(book.bookName, "Mi cuaderno");
  EXPECT_TRUE(book.jacket.empty());
  EXPECT_TRUE(book.back.empty());
  EXPECT_EQ(book.binding, 0);
  EXPECT_EQ(book.pages.size(), 1u);
  EXPECT_EQ(book.page, 0);
  EXPECT_FALSE(book.notebook);
  EXPECT_FALSE(hist.trial);
  EXPECT_FALSE(engine.dirty);
  EXPECT_EQ(screen.rotation, 0);
  // The fixture set the zoom to 0.5, so zero here shows that the view was reset as well.
  EXPECT_EQ(screen.zoom, 0);
  EXPECT_EQ(layerList.scroll, 0);
}
