// The whole interface in English, Russian and Japanese: a walk through the start
// screen, the new-project form, every tool, every menu, every command that a
// menu, the toolbar or a bottom button runs and the dialogs they open, on an
// empty page and on a drawn one. Every text drawn and every message box must
// be in the language (no Spanish: in Russian and Japanese no Latin words
// beyond names, file kinds, units and key names) and every character must
// have a glyph in the face it is drawn with.
#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/engine_state.h"
#include "engine/process_replay.h"
#include "engine/utf8.h"
#include "project/pages.h"
#include "ui/font.h"
#include "ui/keys.h"
#include "ui/locale.h"
#include "ui/menus.h"
#include "ui/new_project.h"
#include "ui/screen.h"
#include "ui/screen_state.h"
#include "ui/studio.h"
#include "ui/tool_ui.h"
#include "ui/ui_state.h"
#include "ui_app_fixture.h"
#include "ui_walk.h"

using namespace tarn;

namespace {

// Latin words that every language shows as they are.
const std::set<std::string> kKeptWords = {
    // names
    "Tarn", "Paint", "TARN", "PAINT", "Quill", "Harbor", "Stationery", "Collection", "Windows", "Ink", "WinTab", "English",
    "Español", "Language",
    // file kinds and formats
    "PNG", "GIF", "JPEG", "BMP", "TIFF", "PSD", "PDF", "ZIP", "MP", "AVI", "MJPEG", "RGB", "ORA", "OpenRaster",
    "tarn", "tbrush", "png", "ora",
    // keys
    "Ctrl", "Shift", "Tab", "Esc", "Enter", "PgUp", "PgDn", "OK",
    // units and pencil grades
    "px", "ms", "HB",
    // the mascot's sounds
    "Zzz", "Mrrrp",
    // command ids of an armed mode, shown before the status
    "rect", "free", "magic", "type"};

bool latinLetter(char32_t r) {
  return (r >= U'a' && r <= U'z') || (r >= U'A' && r <= U'Z') || (r >= 0xC0 && r <= 0x24F && r != 0xD7 && r != 0xF7);
}

bool spanishLetter(char32_t r) { return std::u32string_view(U"áéíóúñÁÉÍÓÚÑ¿¡").find(r) != std::u32string_view::npos; }

// The words of a text that are not in the language: in Russian and Japanese
// any Latin word not kept as it is, in English a word with a Spanish letter.
std::vector<std::string> foreignWords(std::string_view text) {
  const bool english = locale.language == 1;
  std::vector<std::string> out;
  std::u32string word;
  auto flush = [&] {
    const bool foreign = english ? std::any_of(word.begin(), word.end(), spanishLetter) : word.size() > 1;
    if (foreign && !kKeptWords.count(utf8(word))) out.push_back(utf8(word));
    word.clear();
  };
  for (char32_t r : runes(text)) {
    if (latinLetter(r)) word.push_back(r);
    else flush();
  }
  flush();
  return out;
}

bool hasGlyph(Face& f, char32_t r) {
  if (r == U' ' || r == U'\n') return true;
  const Glyph& g = glyph(f, r);
  const Glyph& none = notdef(f);
  return !(g.advance == none.advance && g.w == none.w && g.h == none.h && g.cov == none.cov);
}

struct UiWording : UiAppTest, ::testing::WithParamInterface<int> {
  std::map<std::string, std::string> faults;  // text -> what is wrong and where
  std::string where;

  void SetUp() override {
    UiAppTest::SetUp();
    resetLocale();
    locale.language = GetParam();
    fonts.drawn = [this](std::string_view text, Face& f) { check(text, f); };
  }
  void TearDown() override {
    fonts.drawn = nullptr;
    resetLocale();
    UiAppTest::TearDown();
  }

  void check(std::string_view text, Face& f) {
    std::string t(text);
    // The tools panel's title keeps the tool's Spanish name (after a tighter
    // separator when the whole title would not fit its bar).
    std::string_view checked = text;
    for (const std::string& tools : {tr("Herramientas") + "   /   ", tr("Herramientas") + " / "})
      if (t.starts_with(tools)) checked = checked.substr(0, tools.size());
    for (const std::string& w : foreignWords(checked)) faults.emplace(t, "word \"" + w + "\" in " + where);
    // A Spanish text drawn without its translation.
    if (auto row = locale.dic.find(checked); row != locale.dic.end() && row->second[size_t(locale.language)] != row->first)
      faults.emplace(t, "untranslated in " + where);
    for (char32_t r : runes(text))
      if (!hasGlyph(f, r)) faults.emplace(t, "no glyph U+" + std::to_string(uint32_t(r)) + " in " + where);
  }

  // Paints at a place and checks what it drew and the boxes it showed.
  void paintAt(const std::string& place) {
    where = place;
    appPaint();
    for (const auto& [text, flags] : boxes) {
      for (const std::string& w : foreignWords(text)) faults.emplace(text, "box word \"" + w + "\" after " + place);
    }
    boxes.clear();
  }

  std::string report() const {
    std::string s;
    for (const auto& [text, why] : faults) s += "  [" + text + "]  " + why + "\n";
    return s;
  }
};

}  // namespace

TEST_P(UiWording, EveryTextOfAWalkIsInTheLanguage) {
  tarn::testing::InterfaceWalk w{[this](int64_t ms) { advance(ms); }, [this](const std::string& p) { paintAt(p); }};
  w.everything();
  EXPECT_TRUE(faults.empty()) << faults.size() << " texts not in the language:\n" << report();
}

INSTANTIATE_TEST_SUITE_P(Languages, UiWording, ::testing::Values(1, 2, 3), [](const auto& info) {
  return std::string(info.param == 1 ? "English" : info.param == 2 ? "Russian" : "Japanese");
});
