// The keyboard path: hotkeys and their rebinding, Ctrl shortcuts with and
// without the host's key state, the main-screen keys and the text prompt.
#include "ui/keys.h"
#include "ui/pointer.h"
#include "ui/utf16_units.h"
#include "engine/utf8.h"
#include "ui_input_fixture.h"

using namespace tarn;

namespace {

// Sends key codes through keyDown and keyUp and text through charInput, then reads the tool,
// setting or command that results. Hotkeys live in input.keys, from command to letter, with 0 for
// none. The start screen, an open menu, a pending rebinding, the text prompt and a running drag
// each keep keys away from the hotkeys. File commands end in the fixture's platform recorder.
struct UiKeysPath : tarn::testing::InputTest {
  // Ctrl held through the key messages (a host without key state).
  static void ctrl(int k) {
    keyDown(vk::control);
    keyDown(k);
    // Without this release the next plain key would still count as a shortcut.
    keyUp(vk::control);
  }
  static void drawStroke(int y) {
    kit.cursor = {300, y};
    down(1);
    kit.cursor = {330, y};
    move(1);
    up();
  }
};

}  // namespace

TEST_F(UiKeysPath, DefaultLettersSelectTheirTools) {
  const struct {
    int key, tool;
  } cases[] = {{'E', 6}, {'I', 8}, {'G', 7}, {'L', 9}, {'B', 0}};
  // B comes last because the tool starts at 0: choosing 0 shows something only after another tool
  // was selected.
  for (auto c : cases) {
    keyDown(c.key);
    EXPECT_EQ(engine.tool, c.tool) << char(c.key);
  }
}

TEST_F(UiKeysPath, RebindingTheNibToEUnbindsTheEraser) {
  action("hotkeys");
  beginLayout();
  hotkeysDialog();
  // The 420 x 328 dialog is centred and its content starts 12 px in and 32 px down. In a 1180 x
  // 790 window that is (392, 263), and the press lands 5 px further in.
  int x = (kit.sw - 420) / 2 + 12, y = (kit.sh - 328) / 2 + 32;
  kit.cursor = {x + 5, y + 5};  // the first button: "Plumilla"
  ASSERT_TRUE(pressHit(kit.cursor));
  EXPECT_EQ(kit.bindNext, "pen0");
  keyDown('E');
  EXPECT_TRUE(kit.bindNext.empty());
  EXPECT_EQ(input.keys["pen0"], 'E');
  // A letter serves one command at a time, so giving E to pen0 leaves pen6 with none.
  EXPECT_EQ(input.keys["pen6"], 0);
  // The dialog is closed so that the next keys reach the hotkeys.
  kit.popup.clear();

  // Tool 5 is neither the nib (0) nor the eraser (6), so a reaction to B would show.
  selectTool(5);
  keyDown('B');  // unbound now, and swallowed
  EXPECT_EQ(engine.tool, 5);
  EXPECT_TRUE(platform.empty());
  keyDown('E');
  EXPECT_EQ(engine.tool, 0);
}

TEST_F(UiKeysPath, APendingRebindingWaitsForALetterAndEscCancels) {
  kit.popup = "hotkeys";
  kit.bindNext = "pen9";
  // None of these is a letter, so the capture neither takes them nor ends.
  for (int k : {int('5'), vk::f1, vk::enter, vk::numpad0 + 3}) {
    keyDown(k);
    EXPECT_EQ(kit.bindNext, "pen9") << k;
  }
  keyDown(vk::escape);
  EXPECT_TRUE(kit.bindNext.empty());
  EXPECT_EQ(input.keys["pen9"], 'L');
  EXPECT_EQ(kit.popup, "hotkeys");  // Esc cancelled the capture only
}

TEST_F(UiKeysPath, StoredHotkeysAreTakenOnlyForKnownCommandsAndLetters) {
  storedKey("pen0", 'Q');
  storedKey("pen6", 0);
  storedKey("pen8", 91);    // beyond Z: the default stays
  storedKey("pen7", -1);
  storedKey("undo", 'U');   // not a hotkey command
  EXPECT_EQ(input.keys["pen0"], 'Q');
  EXPECT_EQ(input.keys["pen6"], 0);
  EXPECT_EQ(input.keys["pen8"], 'I');
  EXPECT_EQ(input.keys["pen7"], 'G');
  // count leaves the map alone, while operator[] would insert "undo" and spoil the size checked
  // next.
  EXPECT_EQ(input.keys.count("undo"), 0u);
  EXPECT_EQ(input.keys.size(), 12u);
}

TEST_F(UiKeysPath, CtrlZAndCtrlYWalkTheHistory) {
  drawStroke(260);
  drawStroke(300);
  ctrl('Z');
  EXPECT_EQ(engine.doc.Strokes.size(), 1u);
  ctrl('Z');
  EXPECT_EQ(engine.doc.Strokes.size(), 0u);
  ctrl('Y');
  EXPECT_EQ(engine.doc.Strokes.size(), 1u);
  keyDown('Z');  // without Ctrl: no letter bound, nothing
  EXPECT_EQ(engine.doc.Strokes.size(), 1u);
}

TEST_F(UiKeysPath, TheHostsKeyStateSaysWhetherCtrlIsHeld) {
  bool held = true;
  // The hook sees the local variable by reference, so Ctrl can be let go without a key message. It
  // must not be called once the test body has ended.
  host.keyDown = [&](int k) { return k == vk::control && held; };
  keyDown('S');
  held = false;
  keyDown('N');
  EXPECT_EQ(platform, std::vector<std::string>{"tarn"});
}

TEST_F(UiKeysPath, CtrlShortcutsOfTheFileCommands) {
  const struct {
    int key;
    const char* id;
  } cases[] = {{'S', "tarn"}, {'O', "open"}, {'N', "new"}, {'G', "gif"}};
  for (auto c : cases) ctrl(c.key);
  keyDown(vk::f1);
  EXPECT_EQ(platform, (std::vector<std::string>{"tarn", "open", "new", "gif", "help"}));
}

TEST_F(UiKeysPath, CtrlXIsNotTheHotkeyX) {
  // swap is unbound so that X belongs to pen6 alone.
  input.keys["swap"] = 0;
  input.keys["pen6"] = 'X';
  ctrl('X');
  EXPECT_EQ(engine.tool, 0);
  keyDown('X');
  EXPECT_EQ(engine.tool, 6);
}

TEST_F(UiKeysPath, SpaceIsHeldUntilItsRelease) {
  keyDown(vk::space);
  EXPECT_TRUE(input.space);
  keyUp(vk::space);
  EXPECT_FALSE(input.space);
}

TEST_F(UiKeysPath, KeysOfTheMainScreen) {
  keyDown(vk::tab);
  EXPECT_TRUE(screen.hide);
  keyDown(vk::tab);
  EXPECT_FALSE(screen.hide);
  screen.zoom = 2;
  keyDown('0');
  EXPECT_EQ(screen.zoom, 0);
  // Starting one step from a limit and pressing twice shows both the step and the stop: 2, 1, 1
  // here and 79, 80, 80 below.
  engine.size = 2;
  keyDown(vk::bracketLeft);
  keyDown(vk::bracketLeft);
  EXPECT_EQ(engine.size, 1);
  engine.size = 79;
  keyDown(vk::bracketRight);
  keyDown(vk::bracketRight);
  EXPECT_EQ(engine.size, 80);
}

TEST_F(UiKeysPath, AnyKeyWithAMenuOpenOnlyClosesIt) {
  screen.menu = 4;
  keyDown('E');
  EXPECT_EQ(screen.menu, -1);
  EXPECT_EQ(engine.tool, 0);
  screen.menu = 2;
  keyDown(vk::tab);
  EXPECT_FALSE(screen.hide);
}

TEST_F(UiKeysPath, KeysAreIgnoredWhileSomethingIsDragged) {
  // There are two kinds of drag: an index in kit.drag, idle at -1, and a callback in kit.slide.
  // Each is tried without the other.
  kit.drag = 1;
  keyDown('E');
  kit.drag = -1;
  kit.slide = [](int) {};
  keyDown('E');
  EXPECT_EQ(engine.tool, 0);
}

TEST_F(UiKeysPath, TheStartScreenTakesTheFirstKey) {
  screen.intro = true;
  keyDown('E');
  EXPECT_FALSE(screen.intro);
  EXPECT_EQ(engine.tool, 0);
}

TEST_F(UiKeysPath, EscDropsTheSelection) {
  selectAll();
  ASSERT_TRUE(engine.selection.sel);
  keyDown(vk::escape);
  EXPECT_FALSE(engine.selection.sel);
}

TEST_F(UiKeysPath, TypingIntoThePrompt) {
  std::string got = "-";
  edit("Capa vieja", "Nombre de capa", [&](const std::string& s) { got = s; });
  charInput('N');  // the first character replaces the prefilled text
  for (char c : std::string("uevo ")) charInput(uint32_t(c));
  charInput(0x00F1);  // ñ
  EXPECT_EQ(menus.prompt.entry, "Nuevo ñ");
  // The ñ takes two bytes in UTF-8, and Backspace has to remove both.
  keyDown(vk::back);
  EXPECT_EQ(menus.prompt.entry, "Nuevo ");
  charInput(9);       // control characters are not text
  charInput(0xD83D);  // half of a surrogate pair
  EXPECT_EQ(menus.prompt.entry, "Nuevo ");
  keyDown('E');  // letters are text here, not hotkeys
  EXPECT_EQ(engine.tool, 0);
  keyDown(vk::enter);
  // The callback gets the text without its trailing space, although the entry still held "Nuevo "
  // before Enter.
  EXPECT_EQ(got, "Nuevo");
  EXPECT_TRUE(kit.popup.empty());
}

TEST_F(UiKeysPath, EveryCodePointUpToU10FFFFIsTyped) {
  std::string got;
  edit("", "Texto editable", [&](const std::string& s) { got = s; });
  for (uint32_t c : {0x61u, 0x1F600u, 0x62u, 0x2000Bu, 0x63u}) charInput(c);  // a😀b𠀋c
  EXPECT_EQ(menus.prompt.entry, "a\U0001F600b\U0002000Bc");
  EXPECT_EQ(runes(menus.prompt.entry).size(), 5u);
  for (uint32_t c : {0xD83Du, 0xDE00u, 0xDFFFu, 0x110000u, 0xFFFFFFFFu, 0x1Fu}) charInput(c);  // no characters
  charInput(0x10FFFF);
  EXPECT_EQ(menus.prompt.entry, "a\U0001F600b\U0002000Bc\U0010FFFF");
  keyDown(vk::back);  // a whole character, all four bytes
  keyDown(vk::back);
  EXPECT_EQ(menus.prompt.entry, "a\U0001F600b\U0002000B");
  keyDown(vk::back);
  EXPECT_EQ(menus.prompt.entry, "a\U0001F600b");
  keyDown(vk::enter);
  EXPECT_EQ(got, "a\U0001F600b");
  // The limit counts characters, not bytes.
  edit("", "Nota", [](const std::string&) {});
  for (int i = 0; i < 120; i++) charInput(0x1F600);
  EXPECT_EQ(runes(menus.prompt.entry).size(), 100u);
  EXPECT_EQ(menus.prompt.entry.size(), 400u);
}

TEST(Utf16Units, PairsJoinAndLoneHalvesAreDropped) {
  struct Case {
    const char* what;
    std::vector<uint32_t> units;
    std::u32string want;
  };
  const Case cases[] = {
      {"basic plane", {0x61, 0xF1, 0x65E5, 0xFFFD}, U"a\u00F1\u65E5\uFFFD"},
      {"a pair", {0xD83D, 0xDE00}, U"\U0001F600"},
      {"first and last pairs", {0xD840, 0xDC0B, 0xDBFF, 0xDFFF}, U"\U0002000B\U0010FFFF"},
      {"mixed", {0x61, 0xD83D, 0xDE00, 0x62, 0xD840, 0xDC0B, 0x63}, U"a\U0001F600b\U0002000Bc"},
      {"a lone low half", {0xDC00, 0x61}, U"a"},
      {"a high half then a character", {0xD83D, 0x61}, U"a"},
      {"a high half replaced by another", {0xD83D, 0xD840, 0xDC0B}, U"\U0002000B"},
      {"two low halves", {0xD83D, 0xDE00, 0xDE00}, U"\U0001F600"},
  };
  for (const Case& c : cases) {
    Utf16Units u;
    std::u32string got;
    for (uint32_t unit : c.units) {
      char32_t r;
      if (takeUtf16(u, unit, r)) got += r;
    }
    EXPECT_TRUE(got == c.want) << c.what;
  }
}

TEST_F(UiKeysPath, BackspaceRightAfterOpeningClearsTheWholeText) {
  edit("Tinta", "Nombre de capa", [](const std::string&) {});
  // The prefilled text acts as if selected until the first key: a character replaces it, and
  // Backspace clears it.
  keyDown(vk::back);
  EXPECT_EQ(menus.prompt.entry, "");
  charInput('a');
  EXPECT_EQ(menus.prompt.entry, "a");
}

TEST_F(UiKeysPath, EscClosesThePromptWithoutCallingIt) {
  bool called = false;
  edit("x", "Grupo de capas", [&](const std::string&) { called = true; });
  keyDown(vk::escape);
  EXPECT_FALSE(called);
  EXPECT_TRUE(kit.popup.empty());
  // The stored callback is dropped too, so nothing keeps its reference to the local variable.
  EXPECT_FALSE(menus.prompt.submit);
}

TEST_F(UiKeysPath, AnEntryHoldsAtMostAHundredCharacters) {
  edit("", "Nota", [](const std::string&) {});
  for (int i = 0; i < 120; i++) charInput(i % 2 ? 'a' : 0x3042);  // Latin and kana
  // The limit counts characters, not bytes: 50 kana of three bytes and 50 Latin letters make 200
  // bytes.
  EXPECT_EQ(runes(menus.prompt.entry).size(), 100u);
}

TEST_F(UiKeysPath, CharactersWithoutAPromptChangeNothing) {
  charInput('a');
  EXPECT_TRUE(menus.prompt.entry.empty());
}
