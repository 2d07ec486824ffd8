// Every button, menu entry and command id leads somewhere: run alone on a
// fresh main screen, each one changes the state, the screen, opens a popup,
// a box or a dialog, or says in the status line why it cannot act. Ids that
// reach the platform hook must be taken by one of its steps.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/clock.h"
#include "engine/engine_state.h"
#include "engine/history_state.h"
#include "project/pages.h"
#include "project/sessions.h"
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
  // Both ends are included: fx0 to fx10 are eleven ids and pen0 to pen24 twenty-five.
  for (int k = 0; k <= 10; k++) ids.push_back("fx" + std::to_string(k));
  for (int k = 0; k <= 24; k++) ids.push_back("pen" + std::to_string(k));
  return ids;
}

// Ids that may leave a fresh main screen as it was, why, and what they need
// to act (run before them on a fresh screen).
struct QuietId {
  // The reason is printed when the id unexpectedly does something on a fresh screen; the walk
  // decides nothing by it.
  const char* why;
  std::function<void()> needs;
};

// A short stroke on the canvas with the current tool.
void drawStroke(int x, int y) {
  // The mouse handlers get no position, so the cursor has to be set before each of them. The
  // release happens at the place of the last move.
  kit.cursor = {x, y};
  down(1);
  kit.cursor = {x + 30, y + 10};
  move(1);
  up();
}

// The stroke comes first so that the layer has an image; the selection then covers it, which gives
// copy, cut and clearSelected something to work on.
void selectedStroke() {
  drawStroke(500, 300);
  action("all");
}

// Strokes in n inks.
void inks(int n) {
  for (int i = 0; i < n; i++) {
    // Recolours the current ink slot before each stroke instead of choosing another ink. Red rises
    // and green falls by 7 a step, and even at i = 32 they are 224 and 31, so no value wraps and
    // no two strokes share a colour.
    engine.colors[size_t(engine.ink)] = RGBA{uint8_t(7 * i), uint8_t(255 - 7 * i), 90, 255};
    drawStroke(400, 120 + 12 * i);
  }
}

// The two tests that use this table pull in opposite directions: one excuses these ids on a fresh
// screen, the other demands that they do nothing there and do act after their preparation. An
// entry that is no longer needed therefore fails. The colour reductions get one ink more than they
// keep, such as 17 for reduce16.
const std::map<std::string, QuietId> kQuiet = {
    {"clipboard", {"hands the program's own copy to the system clipboard; a fresh program has none",
                   [] {
                     // The clipboard command hands on the program's own copy, so that copy has to
                     // be made first.
                     selectedStroke();
                     action("copy");
                   }}},
    {"copy", {"copies from the current layer's image; a fresh page's layer has none", selectedStroke}},
    {"cut", {"cuts from the current layer's image; a fresh page's layer has none", selectedStroke}},
    {"clearSelected", {"clears the selected area; there is no selection", selectedStroke}},
    {"fit", {"a fresh view is fitted already", [] { action("plus"); }}},
    {"straight", {"a fresh view is straight already", [] { action("cw"); }}},
    {"reset", {"the panels are in their places", [] { screen.panels[0].X = 400; }}},
    {"closeTab", {"no other project is open", [] { sessions.tabs.push_back(park()); }}},
    {"discard", {"no rehearsal runs",
                 [] {
                   // The stroke is drawn inside the rehearsal, so throwing the rehearsal away also
                   // takes something visible off the page.
                   action("trial");
                   drawStroke(500, 300);
                 }}},
    {"frommask", {"the current layer has no mask",
                  [] {
                    // The mask is made while the selection stands, and the selection is dropped
                    // afterwards; otherwise frommask could bring back just what is already there.
                    selectedStroke();
                    action("mask");
                    action("none");
                  }}},
    {"lastink", {"the current layer has no stroke",
                 [] {
                   // The stroke is drawn with the old ink and only then is another chosen, so
                   // taking the ink back from the stroke changes engine.ink.
                   drawStroke(500, 300);
                   engine.ink = 3;
                 }}},
    {"lastsize", {"the current layer has no stroke",
                  [] {
                    // Seen has no field for the size, so the return from 40 has to show in the
                    // picture or in the message.
                    drawStroke(500, 300);
                    engine.size = 40;
                  }}},
    {"prev", {"the first page", [] { action("nextpage"); }}},
    {"leftPage", {"the only page", [] { action("nextpage"); }}},
    {"rightPage", {"the only page",
                   [] {
                     // Going forward and back leaves the first page current with a second one
                     // after it, so there is a right page to go to.
                     action("nextpage");
                     action("prev");
                   }}},
    {"pen0", {"the current tool", [] { action("pen1"); }}},
    {"undo", {"nothing to undo", [] { drawStroke(500, 300); }}},
    {"redo", {"nothing to redo",
              [] {
                // Undo moves the stroke to the future list, which is what redo needs.
                drawStroke(500, 300);
                action("undo");
              }}},
    {"reduce2", {"no strokes", [] { inks(3); }}},
    {"reduce4", {"no strokes", [] { inks(5); }}},
    {"reduce8", {"no strokes", [] { inks(9); }}},
    {"reduce16", {"no strokes", [] { inks(17); }}},
    {"reduce32", {"no strokes", [] { inks(33); }}},
};

// Widgets that may leave a fresh screen as it was: the popup ("" for the
// main screen), the widget's top-left corner in a 1180 x 790 window, and why.
struct QuietWidget {
  const char* popup;
  // The corner is compared exactly. When the layout or the window size changes, these numbers must
  // follow; the failure message of walkButtons prints the corner to enter here.
  int x, y;
  const char* why;
};
const QuietWidget kQuietWidgets[] = {
    {"", 187, 24, "Deshacer: nothing to undo"},
    {"", 263, 24, "Rehacer: nothing to redo"},
    {"", 404, 24, "Ajustar: the view is fitted"},
    {"", 466, 24, "Paneles: the panels are in their places"},
    {"", 693, 24, "<: the first page"},
    {"", 968, 604, "<: the first page"},
    {"", 14, 84, "Plumilla: the current tool"},
    {"", 14, 203, "Suave: the current mode"},
    {"", 14, 417, "the first swatch: the current ink"},
    {"", 993, 86, "the current layer's row"},
    {"", 1145, 86, "^: the layer list is at its top"},
    {"", 1145, 163, "v: three layers fit the list"},
    {"", 1068, 192, "Subir: the current layer is the top one"},
    {"", 1072, 242, "Quitar base: there is no base image"},
    {"calendar", 368, 540, "<<: one page fits the list"},
    {"calendar", 432, 540, ">>: one page fits the list"},
    {"calib", 331, 268, "the pad: a press without a move leaves no trace"},
    {"calib", 703, 462, "Limpiar: the trace is empty"},
    {"fan", 484, 759, "<: the first page"},
    {"folders", 353, 534, "<<: the folders fit the list"},
    {"folders", 418, 534, ">>: the folders fit the list"},
    {"index", 296, 571, "<<: one page fits the list"},
    {"index", 344, 571, ">>: one page fits the list"},
    {"place", 1067, 565, "horizontal offset pressed at its own value"},
    {"place", 1067, 591, "vertical offset pressed at its own value"},
    {"place", 917, 696, "Restablecer: nothing was moved"},
    {"prefs", 342, 232, "Español: the current language"},
    {"prefs", 434, 530, "Automático: the current tablet path"},
    {"rescues", 322, 495, "<<: there are no rescue copies"},
    {"rescues", 387, 495, ">>: there are no rescue copies"},
    {"rotate", 669, 628, "the angle pressed at its own value"},
    {"rotate", 422, 659, "Restablecer: the view is not turned"},
    {"settings", 402, 416, "Abajo der.: the current corner"},
    {"settings", 402, 443, "Lienzo: the current frame shape"},
    {"shelf", 366, 759, "<<: the shelf is empty"},
    {"shelf", 732, 759, ">>: the shelf is empty"},
    {"station", 250, 175, "Colección: the list shown"},
    {"station", 250, 203, "the pen in use"},
    {"station", 656, 297, "the angle pressed at its own value"},
    {"station", 656, 458, "the curve pressed at its own value"},
    {"station", 759, 377, "Quitar punta: the pen has no tip of its own"},
    {"warp", 1067, 97, "the offset pressed at its own value"},
    {"warp", 1067, 124, "the offset pressed at its own value"},
    {"warp", 1067, 205, "the turn pressed at its own value"},
    {"warp", 1067, 232, "the bend pressed at its own value"},
    {"warp", 1067, 259, "the bend pressed at its own value"},
    {"mybrush", 377, 531, "<<: there are no brushes of the user's"},
    {"mybrush", 473, 531, ">>: there are no brushes of the user's"},
    {"starred", 368, 540, "<<: there are no starred pages"},
    {"starred", 432, 540, ">>: there are no starred pages"},
    {"tabs", 372, 526, "Cerrar proyecto actual: no other project is open"},
};

// What a person could notice after a press.
struct Seen {
  // The named fields catch changes that may not be drawn, such as a new history step. The rest is
  // left to the hash of the picture.
  std::string message, popup, entry;
  int menu = -1;
  bool prompt = false, form = false, intro = false, dirty = false, playing = false, axis = false,
       replay = false, reverse = false;
  int pattern = 0, ink = 0, second = 0, rotation = 0;
  bool mirror = false, noCat = false;
  double zoom = 0;
  int panX = 0, panY = 0;
  size_t tabs = 0, history = 0, future = 0, pages = 0, strokes = 0;
  int64_t page = 0;
  uint64_t pixels = 0;
  // The defaulted comparison takes in every member, so a new field only has to be filled in
  // seen(); left out there, it would compare equal forever.
  bool operator==(const Seen&) const = default;
};

// Mixes the bytes in order, so the same colours in other places give another value. The
// multiplication wraps modulo 2^64, which is well defined for unsigned numbers.
uint64_t pixelHash(const Image& im) {
  uint64_t h = 1469598103934665603ull;
  for (uint8_t b : im.px) h = (h ^ b) * 1099511628211ull;
  return h;
}

// A point of hit i that no later hit covers, the centre when it can; none
// when the widget is hidden under others.
std::optional<Pt> ownPoint(const std::vector<Hit>& hits, size_t i) {
  const IRect r = hits[i].R;
  // Later hits lie over earlier ones, so a point belongs to hit i only when no hit after it
  // contains the point. Earlier hits need no test.
  auto own = [&](Pt p) {
    for (size_t j = i + 1; j < hits.size(); j++)
      if (inside(hits[j].R, p)) return false;
    return true;
  };
  // For a widget from 10,0 to 20,10 the centre 15,5 is tried first. If it is covered, the scan
  // goes from the top left in steps of two pixels, row by row, and takes the first free point.
  if (Pt c{(r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2}; own(c)) return c;
  for (int y = r.y0; y < r.y1; y += 2)
    for (int x = r.x0; x < r.x1; x += 2)
      if (own({x, y})) return Pt{x, y};
  return std::nullopt;
}

bool quietWidget(const std::string& popup, const IRect& r) {
  // A press on a panel's frame or title bar without a move changes nothing;
  // a press beside a popup only keeps it open.
  if (popup.empty()) {
    // Panels are compared by their current X and Y, not by fixed numbers, so they are found
    // wherever they stand. Other widgets of a panel start at another corner and are still pressed.
    for (const Panel& p : screen.panels)
      if (r.x0 == p.X && r.y0 == p.Y) return true;
  } else if (r.x0 <= 0 && r.y0 <= 0 && r.x1 >= kit.sw && r.y1 >= kit.sh) {
    // A hit that spans the whole window is the area behind the popup, not a button.
    return true;
  }
  for (const QuietWidget& q : kQuietWidgets)
    if (popup == q.popup && r.x0 == q.x && r.y0 == q.y) return true;
  return false;
}

struct UiCommandWalk : ::testing::Test {
  // Nothing in the fixture moves this time on, so two renderings cannot differ just because the
  // clock ran between them.
  int64_t now = 1768467600000;
  // These count the calls that leave the program's own state. They run on through fresh(), so only
  // the difference between two readings has a meaning.
  int boxes = 0, dialogs = 0, colours = 0, clipReads = 0, clipWrites = 0, beeps = 0;
  std::vector<std::string> unhandled;  // ids that reached the platform hook and no step took

  void SetUp() override { fresh(); }
  void TearDown() override {
    // The hooks are globals and their lambdas hold this fixture's address. They are put back here,
    // before the fixture is destroyed, so that a later test cannot call into it.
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
    // The last input is set to the same moment as the clock, so the program sees no idle time.
    screen.lastInput = now;
    host.ask = [this](const std::string&, int) {
      // The box is counted as something the person sees, and the answer No lets the walk go on
      // without waiting for anyone.
      boxes++;
      return kAnswerNo;
    };
    host.choose = [this](const std::string&, bool) {
      // The empty result names no file, so a dialog counts as opened while nothing is read or
      // written on its account.
      dialogs++;
      return std::string();
    };
    host.chooseColor = [this](RGBA) -> std::optional<RGBA> {
      colours++;
      return std::nullopt;
    };
    host.readClipboard = [this](int) -> Result<ByteVec> {
      clipReads++;
      // The read succeeds with no bytes, so a paste finds no bitmap in any format.
      return ByteVec{};
    };
    host.writeClipboard = [this](const ByteVec&) {
      clipWrites++;
      return Err{};
    };
    host.beep = [this](int) { beeps++; };
    windowsAction = [this](const std::string& id) {
      // platformCommand returns false when none of its steps takes the id. Such an id is only
      // collected here; the test decides what it means.
      if (!platformCommand(id)) unhandled.push_back(id);
    };
    // Draws once so that the widgets and their hits exist before a test presses anything.
    renderUI();
  }

  int outside() const { return boxes + dialogs + colours + clipReads + clipWrites + beeps; }

  Seen seen() {
    // The picture and the hits follow the state only after a rendering. Without it the hash would
    // still belong to the screen before the action.
    renderUI();
    Seen s;
    s.message = engine.message;
    s.popup = kit.popup;
    s.entry = menus.prompt.entry;
    s.menu = screen.menu;
    // Only whether a submit function is set is kept, since std::function objects cannot be
    // compared with each other.
    s.prompt = bool(menus.prompt.submit);
    s.form = form.open;
    s.intro = screen.intro;
    s.dirty = engine.dirty;
    s.playing = screen.playing;
    s.axis = engine.axis;
    s.replay = engine.replay;
    s.reverse = menus.process.reverse;
    s.pattern = fillSettings.pattern;
    s.ink = engine.ink;
    s.second = engine.second;
    s.rotation = screen.rotation;
    s.mirror = screen.mirror;
    s.noCat = screen.noCat;
    s.zoom = screen.zoom;
    s.panX = screen.panX;
    s.panY = screen.panY;
    s.tabs = sessions.tabs.size();
    s.history = hist.history.size();
    s.future = hist.future.size();
    s.pages = book.pages.size();
    s.strokes = engine.doc.Strokes.size();
    s.page = book.page;
    s.pixels = pixelHash(kit.screen);
    return s;
  }

  // Clicks every widget of the screen that open() leaves, each on a fresh
  // screen, where no later widget covers it.
  template <class F>
  void walkButtons(const std::string& popup, F open) {
    fresh();
    open();
    renderUI();
    // A copy is needed, because the renderings in the loop build kit.hits anew while the list is
    // being walked.
    const std::vector<Hit> hits = kit.hits;
    // A single hit could be just the area behind the popup, and the loop would then pass without
    // pressing a button.
    EXPECT_GT(hits.size(), 1u) << popup << " has no buttons";
    for (size_t i = 0; i < hits.size(); i++) {
      const IRect r = hits[i].R;
      const std::optional<Pt> p = ownPoint(hits, i);
      if (!p || quietWidget(popup, r)) continue;
      // Every widget gets its own fresh screen; otherwise the press before it could have closed
      // the popup or used up what this one needs.
      fresh();
      open();
      renderUI();
      // The index and the point come from the first rendering, so the new screen must have the
      // same number of widgets. On a mismatch the walk of this popup ends here.
      ASSERT_EQ(kit.hits.size(), hits.size()) << popup;
      // Press and release happen at one point. A widget that acts only on a drag therefore shows
      // nothing and has to be on the quiet list.
      const bool n = noticed([&] {
        kit.cursor = *p;
        down(1);
        up();
      });
      EXPECT_TRUE(n) << (popup.empty() ? "main screen" : popup) << ": widget at " << r.x0 << "," << r.y0 << " - "
                     << r.x1 << "," << r.y1 << " does nothing";
    }
  }

  // Runs f on a fresh screen; true when anything a person notices happened.
  template <class F>
  bool noticed(F f) {
    // The state is read before the counter, so calls to the host made while drawing it are not
    // credited to f.
    const Seen before = seen();
    const int o = outside();
    f();
    // A changed counter settles the matter without another rendering. Otherwise the whole state is
    // read again and compared.
    return o != outside() || !(seen() == before);
  }
};

// An id that stands in several menus comes out several times; the callers put the ids into a set.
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
    // fresh() leaves this list alone, so it is emptied for each id. Otherwise one unhandled id
    // would make all later ones fail too.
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
    // The quiet ids are run as well before they are skipped, so a crash in one of them still shows
    // here.
    const bool n = noticed([&] { action(id); });
    if (kQuiet.contains(id)) continue;
    EXPECT_TRUE(n) << id << " changes nothing on a fresh screen";
  }
}

TEST_F(UiCommandWalk, TheQuietIdsActWhenTheyHaveWhatTheyNeed) {
  for (auto& [id, q] : kQuiet) {
    fresh();
    // An id that starts doing something on a fresh screen leaves the list.
    EXPECT_FALSE(noticed([&] { action(id); })) << id << ": " << q.why;
    fresh();
    // The preparation runs outside noticed(), so its own strokes and pages belong to the state
    // before and cannot pass for the effect of the id.
    q.needs();
    EXPECT_TRUE(noticed([&] { action(id); })) << id << " does nothing even when it has what it needs";
  }
}

TEST_F(UiCommandWalk, EveryMenuEntryIsAnHitThatRunsItsCommand) {
  for (size_t m = 0; m < menus.cmds.size(); m++) {
    for (size_t k = 0; k < menus.cmds[m].size(); k++) {
      // Entry 2 of menu 1 is pressed at x = 63 + 3 + 20 = 86 and y = 46 + 22 + 11 = 79. The limit
      // kit.sw - 201 moves the list of a menu far to the right back into the window, and the press
      // has to follow it.
      fresh();
      // The entry's row, as the drop-down lays it out.
      const int x = std::min(63 * int(m) + 3, kit.sw - 201) + 20, y = 23 * int(k) + 22 + 11;
      const std::string& id = menus.cmds[m][k];
      // The menu is opened inside the measured part. As the command closes it again, both readings
      // have menu -1, and the opening alone does not count as an effect.
      const bool n = noticed([&] {
        screen.menu = int(m);
        // The rows of the drop-down become hits only when it is drawn, so this has to come before
        // pressHit.
        renderUI();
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

TEST_F(UiCommandWalk, EveryButtonOfTheMainScreenDoesSomething) { walkButtons("", [] {}); }

TEST_F(UiCommandWalk, EveryButtonOfEveryPopupDoesSomething) {
  // The popups each id opens on a fresh screen.
  std::map<std::string, std::string> openers;
  // Only the first id that opens a popup is kept, so a popup with several openers is walked once.
  for (auto& id : programIds()) {
    fresh();
    action(id);
    if (!kit.popup.empty() && !openers.contains(kit.popup)) openers[kit.popup] = id;
  }
  // Guards against an almost empty map, with which the loop below would pass without having tested
  // much.
  EXPECT_GT(openers.size(), 20u);
  for (auto& [popup, id] : openers) walkButtons(popup, [&] { action(id); });
  // Popups a fresh screen cannot open by an id: the transform needs ink, the
  // others open from buttons of other popups.
  walkButtons("warp", [] {
    // The stroke gives the transform something to work on; walkButtons repeats it for each widget,
    // because each begins on a fresh screen.
    drawStroke(500, 300);
    action("warp");
  });
  // Setting the name directly skips whatever the opening button would do first, so these popups
  // are drawn from the fresh state alone.
  for (const char* popup : {"mybrush", "covers", "starred"}) walkButtons(popup, [&] { kit.popup = popup; });
}
