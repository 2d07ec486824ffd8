// Every button, menu entry and command id leads somewhere: run alone on a
// fresh main screen, each one changes the state, the screen, opens a popup,
// a box or a dialog, or says in the status line why it cannot act. Ids that
// reach the platform hook must be taken by one of its steps.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/clock.h"
#include "engine/engine_state.h"
#include "engine/history_state.h"
#include "project/pages.h"
#include "tools/fill.h"
#include "ui/clipboard.h"
#include "ui/drops.h"
#include "ui/host.h"
#include "ui/locale.h"
#include "ui/menus.h"
#include "ui/native.h"
#include "ui/new_project.h"
#include "ui/screen_state.h"
#include "ui/studio.h"
#include "ui_reset.h"

using namespace tarn;

namespace {

// Every command id of the program with a fixed meaning.
std::vector<std::string> programIds() {
  std::vector<std::string> ids = {
      "axis", "fx2nd", "station", "calib", "tip", "ibrush", "obrush", "open", "tarn", "single", "base", "undo",
      "redo", "trial", "discard", "tabs", "recover", "rescues", "openTab", "closeTab", "prefs", "clearList", "add",
      "del", "fusion", "blink", "rename", "duplicate", "carbon", "still", "skip", "wiglayer", "tint", "empty",
      "under", "group", "toggleGroup", "lastink", "lastsize", "merge", "folders", "solid", "stripes", "dots",
      "adjust", "texture", "select", "all", "invert", "none", "rect", "free", "magic", "mask", "nomask", "reveal",
      "conceal", "frommask", "grid", "rule", "copy", "cut", "merged", "paste", "clearSelected", "crop", "resize",
      "canvas", "warp", "place", "clipboard", "type", "editText", "pickpal", "extract", "defaultpal", "swap",
      "secondary", "reduce2", "reduce4", "reduce8", "reduce16", "reduce32", "rgb", "cat", "actual", "cw", "ccw",
      "mirror", "settings", "sign", "reverse", "index", "nextpage", "prev", "forward", "duplicatepage", "star",
      "bookname", "pagetitle", "note", "paper", "cover", "leftPage", "rightPage", "clearCover", "jacket", "wide",
      "backpic", "fan", "spread", "shelf", "rotate", "craft", "calendar", "archive", "sticker", "archiveSave",
      "flip", "play", "process", "film", "gif", "clearGIF", "mp4", "avi", "pdf", "png", "alpha", "jpg", "bmp",
      "tif", "zip", "ora", "readora", "psd", "ipsd", "photo", "fit", "plus", "minus", "hide", "reset", "straight",
      "intro", "pause", "hotkeys", "manual", "help", "new", "chime"};
  for (int k = 0; k <= 10; k++) ids.push_back("fx" + std::to_string(k));
  for (int k = 0; k <= 24; k++) ids.push_back("pen" + std::to_string(k));
  return ids;
}

// Ids that may leave a fresh main screen as it was, and why.
const std::map<std::string, const char*> kQuiet = {
    {"clipboard", "hands the program's own copy to the system clipboard; a fresh program has none"},
    {"copy", "copies the current layer's image; a fresh page's layer has none"},
    {"cut", "cuts from the current layer's image; a fresh page's layer has none"},
    {"clearSelected", "clears the selected area; without a selection it does nothing"},
    {"fit", "a fresh view is fitted already"},
    {"straight", "a fresh view is straight and fitted already"},
    {"reset", "the panels are in their places already"},
};

// What a person could notice after a press.
struct Seen {
  std::string message, popup, entry;
  int menu = -1;
  bool prompt = false, form = false, intro = false, dirty = false, playing = false, axis = false,
       replay = false, reverse = false;
  int pattern = 0;
  size_t history = 0, future = 0, pages = 0, strokes = 0;
  int64_t page = 0;
  uint64_t pixels = 0;
  bool operator==(const Seen&) const = default;
};

uint64_t pixelHash(const Image& im) {
  uint64_t h = 1469598103934665603ull;
  for (uint8_t b : im.px) h = (h ^ b) * 1099511628211ull;
  return h;
}

struct UiCommandWalk : ::testing::Test {
  int64_t now = 1768467600000;
  int boxes = 0, dialogs = 0, colours = 0, clipReads = 0, clipWrites = 0, beeps = 0;
  std::vector<std::string> unhandled;  // ids that reached the platform hook and no step took

  void SetUp() override { fresh(); }
  void TearDown() override {
    windowsAction = command;
    resetHost();
    resetClock();
  }

  // The main screen as the program shows it after the start, nothing done yet.
  void fresh() {
    tarn::testing::resetInterface();
    resetClip();
    resetDrops();
    locale.language = 0;
    clockSource.nowMs = [this] { return now; };
    screen.lastInput = now;
    host.ask = [this](const std::string&, int) {
      boxes++;
      return kAnswerNo;
    };
    host.choose = [this](const std::string&, bool) {
      dialogs++;
      return std::string();
    };
    host.chooseColor = [this](RGBA) -> std::optional<RGBA> {
      colours++;
      return std::nullopt;
    };
    host.readClipboard = [this](int) -> Result<ByteVec> {
      clipReads++;
      return ByteVec{};
    };
    host.writeClipboard = [this](const ByteVec&) {
      clipWrites++;
      return Err{};
    };
    host.beep = [this](int) { beeps++; };
    windowsAction = [this](const std::string& id) {
      if (!platformCommand(id)) unhandled.push_back(id);
    };
    renderUI();
  }

  int outside() const { return boxes + dialogs + colours + clipReads + clipWrites + beeps; }

  Seen seen() {
    renderUI();
    Seen s;
    s.message = engine.message;
    s.popup = kit.popup;
    s.entry = menus.prompt.entry;
    s.menu = screen.menu;
    s.prompt = bool(menus.prompt.submit);
    s.form = form.open;
    s.intro = screen.intro;
    s.dirty = engine.dirty;
    s.playing = screen.playing;
    s.axis = engine.axis;
    s.replay = engine.replay;
    s.reverse = menus.process.reverse;
    s.pattern = fillSettings.pattern;
    s.history = hist.history.size();
    s.future = hist.future.size();
    s.pages = book.pages.size();
    s.strokes = engine.doc.Strokes.size();
    s.page = book.page;
    s.pixels = pixelHash(kit.screen);
    return s;
  }

  // Runs f on a fresh screen; true when anything a person notices happened.
  template <class F>
  bool noticed(F f) {
    const Seen before = seen();
    const int o = outside();
    f();
    return o != outside() || !(seen() == before);
  }
};

std::vector<std::string> menuIds() {
  std::vector<std::string> ids;
  for (auto& m : menus.cmds) ids.insert(ids.end(), m.begin(), m.end());
  return ids;
}

}  // namespace

TEST_F(UiCommandWalk, EveryCommandIdReachesAHandler) {
  std::set<std::string> ids;
  for (auto& id : programIds()) ids.insert(id);
  for (auto& id : menuIds()) ids.insert(id);
  std::vector<std::string> dead;
  for (const std::string& id : ids) {
    fresh();
    unhandled.clear();
    action(id);
    EXPECT_TRUE(unhandled.empty()) << id << " reaches the platform hook and nothing takes it";
  }
}

TEST_F(UiCommandWalk, EveryCommandIdIsNoticedOrOnTheQuietList) {
  std::set<std::string> ids;
  for (auto& id : programIds()) ids.insert(id);
  for (auto& id : menuIds()) ids.insert(id);
  for (const std::string& id : ids) {
    fresh();
    const bool n = noticed([&] { action(id); });
    if (kQuiet.contains(id)) continue;
    EXPECT_TRUE(n) << id << " changes nothing on a fresh screen";
  }
}

TEST_F(UiCommandWalk, TheQuietListOnlyNamesQuietIds) {
  // An id that starts doing something visible leaves the list.
  for (auto& [id, why] : kQuiet) {
    fresh();
    EXPECT_FALSE(noticed([&] { action(id); })) << id << ": " << why;
  }
}

TEST_F(UiCommandWalk, EveryMenuEntryIsAnHitThatRunsItsCommand) {
  for (size_t m = 0; m < menus.cmds.size(); m++) {
    for (size_t k = 0; k < menus.cmds[m].size(); k++) {
      fresh();
      screen.menu = int(m);
      renderUI();
      // The entry's row, as the drop-down lays it out.
      const int x = std::min(63 * int(m) + 3, kit.sw - 201) + 20, y = 23 * int(k) + 22 + 11;
      const std::string& id = menus.cmds[m][k];
      const bool n = noticed([&] {
        kit.cursor = {x, y};
        ASSERT_TRUE(pressHit(kit.cursor)) << menus.menus[m] << " / " << id;
      });
      EXPECT_EQ(screen.menu, -1) << id;
      if (!kQuiet.contains(id)) {
        EXPECT_TRUE(n) << menus.menus[m] << " / " << id;
      }
    }
  }
}

TEST_F(UiCommandWalk, EveryButtonOfTheMainScreenDoesSomething) {
  const std::vector<Hit> hits = kit.hits;
  ASSERT_GT(hits.size(), 20u);
  for (size_t i = 0; i < hits.size(); i++) {
    fresh();
    ASSERT_EQ(kit.hits.size(), hits.size());
    const IRect r = kit.hits[i].R;
    const Pt c{(r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2};
    const bool n = noticed([&] {
      kit.cursor = c;
      auto f = kit.hits[i].F;
      f();
      kit.slide = nullptr;
      kit.drag = -1;
    });
    EXPECT_TRUE(n) << "hit " << i << " at " << r.x0 << "," << r.y0 << " - " << r.x1 << "," << r.y1;
  }
}

TEST_F(UiCommandWalk, EveryButtonOfEveryPopupDoesSomething) {
  // The popups each id opens on a fresh screen.
  std::map<std::string, std::string> openers;
  for (auto& id : programIds()) {
    fresh();
    action(id);
    if (!kit.popup.empty() && !openers.contains(kit.popup)) openers[kit.popup] = id;
  }
  EXPECT_GT(openers.size(), 15u);
  for (auto& [popup, id] : openers) {
    fresh();
    action(id);
    renderUI();
    const std::vector<Hit> hits = kit.hits;
    EXPECT_GT(hits.size(), 1u) << popup << " has no buttons";
    for (size_t i = 0; i < hits.size(); i++) {
      const IRect r = hits[i].R;
      // The catch of every press outside the popup's widgets.
      if (r.x0 <= 0 && r.y0 <= 0 && r.x1 >= kit.sw && r.y1 >= kit.sh) continue;
      fresh();
      action(id);
      renderUI();
      ASSERT_EQ(kit.hits.size(), hits.size()) << popup;
      const Pt c{(r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2};
      const bool n = noticed([&] {
        kit.cursor = c;
        auto f = kit.hits[i].F;
        f();
        kit.slide = nullptr;
      });
      EXPECT_TRUE(n) << popup << ": hit " << i << " at " << r.x0 << "," << r.y0 << " - " << r.x1 << "," << r.y1;
    }
  }
}
