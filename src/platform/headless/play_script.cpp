// The play script interpreter. Every line is one host event or one check;
// a line that cannot run, or a check that fails, ends the run with status 1.
#include "platform/headless/play_script.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <vector>

#include "codec/codec.h"
#include "engine/compose.h"
#include "engine/engine_state.h"
#include "engine/replay.h"
#include "platform/headless/headless_host.h"
#include "platform/headless/play_keys.h"
#include "export/save_kinds.h"
#include "project/project_file.h"
#include "project/rescue.h"
#include "ui/app.h"
#include "ui/clipboard.h"
#include "ui/drops.h"
#include "ui/host.h"
#include "ui/new_project.h"
#include "ui/screen_state.h"
#include "ui/utf16_units.h"
#include "ui/studio.h"
#include "engine/utf8.h"

namespace tarn::headless {

namespace {

namespace fs = std::filesystem;

constexpr int32_t kPenId = 2;  // pointer id of the scripted pen
constexpr int kCtrl = 17, kShift = 16;

// One script line, split into words; `rest` is the text after the command.
struct Line {
  int number = 0;
  std::vector<std::string> words;
  std::string rest;
};

// What one script line leaves behind for later ones; `play` resets it, so nothing carries over
// from an earlier run.
struct Run {
  bool penPressed = false;  // the last press came from the pen
  double tilt = 0;
  bool closed = false;
};

Run run;

// A line failure: the message is printed by the caller.
using Outcome = std::string;  // empty: the line ran

// The whole word must be a number: "12px" stops before its end and is refused, leaving `v` as it
// was.
bool toInt(const std::string& s, int& v) {
  char* end = nullptr;
  long x = std::strtol(s.c_str(), &end, 10);
  if (s.empty() || *end) return false;
  v = int(x);
  return true;
}
// Unlike `toInt`, this writes `v` even when it refuses the word, so a caller must not use the
// value after a false.
bool toReal(const std::string& s, double& v) {
  char* end = nullptr;
  v = std::strtod(s.c_str(), &end);
  return !s.empty() && !*end;
}

Outcome writeFile(const std::string& path, const ByteVec& data) {
  Err e = atomicWrite(path, data);
  return e ? "cannot write " + path + ": " + e.msg : "";
}

Result<Image> readImage(const std::string& path) {
  auto bytes = readImageFile(path);
  if (!bytes) return std::unexpected(bytes.error());
  return decode(std::span<const uint8_t>(*bytes));
}

// The tilt is the one set by the latest `tilt` line, so that line has to come before the pen
// events it should affect.
PenRecord penAt(int x, int y, double p) {
  PenRecord r;
  r.id = kPenId;
  r.x = x, r.y = y;
  r.hasPressure = true;
  r.pressure = p;
  r.tiltX = run.tilt;
  return r;
}

// down/move: X Y [P]; without P the mouse, with P the pen.
Outcome pointer(const Line& l, bool press) {
  int x, y;
  double p = 1;
  if (l.words.size() < 3 || l.words.size() > 4 || !toInt(l.words[1], x) || !toInt(l.words[2], y) ||
      (l.words.size() == 4 && !toReal(l.words[3], p)))
    return "expected X Y [P]";
  // The presence of the fourth word decides, not its value: "down 10 20 0" is still the pen.
  bool pen = l.words.size() == 4;
  // Only a press sets the device for the coming `up`; a move leaves it alone.
  if (press) run.penPressed = pen;
  if (pen) penInput(press ? PenEvent::down : PenEvent::update, penAt(x, y, p));
  else if (press) mouseDown(x, y);
  else mouseMove(x, y);
  return "";
}

// `up` has no coordinates, so the release happens at the program's own cursor. It goes to the
// device that pressed; clearing the flag makes a further `up` a mouse event.
void release() {
  if (run.penPressed) penInput(PenEvent::up, penAt(kit.cursor.X, kit.cursor.Y, 0));
  else mouseUp(kit.cursor.X, kit.cursor.Y);
  run.penPressed = false;
}

// Sends a press at the start, N moves and a release, all at one moment of the virtual clock, so no
// tick runs in between. The optional words go by position: a pressure can only be given after N.
Outcome drag(const Line& l) {
  int x0, y0, x1, y1, n = 20;
  double p = 1;
  size_t k = l.words.size();
  if (k < 5 || k > 7 || !toInt(l.words[1], x0) || !toInt(l.words[2], y0) || !toInt(l.words[3], x1) ||
      !toInt(l.words[4], y1) || (k >= 6 && (!toInt(l.words[5], n) || n < 1)) || (k == 7 && !toReal(l.words[6], p)))
    return "expected X1 Y1 X2 Y2 [N] [P]";
  bool pen = k == 7;
  run.penPressed = pen;
  auto at = [&](int i, bool press) {
    // Multiplying before dividing makes the last step land exactly on the end point. From 0 to 10
    // with N = 4, x runs 0, 2, 5, 7, 10.
    int x = x0 + (x1 - x0) * i / n, y = y0 + (y1 - y0) * i / n;
    if (pen) penInput(press ? PenEvent::down : PenEvent::update, penAt(x, y, p));
    else if (press) mouseDown(x, y);
    else mouseMove(x, y);
  };
  at(0, true);
  for (int i = 1; i <= n; i++) at(i, false);
  release();
  return "";
}

// `held` changes before the program hears of the key, so a key-state query made from inside the
// handler already sees it. Ctrl and Shift themselves produce no character, as `keyChar` gives 0
// for them.
void keyMessage(int vk, bool press, bool ctrl, bool shift) {
  if (press) {
    hs.held.insert(vk);
    appKeyDown(vk);
    if (uint32_t c = keyChar(vk, ctrl, shift)) appChar(c);
  } else {
    hs.held.erase(vk);
    appKeyUp(vk);
  }
}

Outcome key(const Line& l, bool press, bool release) {
  if (l.words.size() < 2) return "expected a key name";
  int vk = keyCode(l.words[1]);
  if (!vk) return "unknown key " + l.words[1];
  bool ctrl = false, shift = false;
  for (size_t i = 2; i < l.words.size(); i++) {
    if (l.words[i] == "ctrl") ctrl = true;
    else if (l.words[i] == "shift") shift = true;
    else return "unknown modifier " + l.words[i];
  }
  // Only a full press and release also lets the modifiers go; a lone `keydown` would leave them
  // held.
  if ((ctrl || shift) && !(press && release)) return "modifiers go with key only";
  // Modifiers go down before the key and come up after it in reverse order, as a hand would do it,
  // so they count as held during both key events.
  if (ctrl) keyMessage(kCtrl, true, false, false);
  if (shift) keyMessage(kShift, true, ctrl, false);
  if (press) keyMessage(vk, true, ctrl, shift);
  if (release) keyMessage(vk, false, ctrl, shift);
  if (shift) keyMessage(kShift, false, ctrl, false);
  if (ctrl) keyMessage(kCtrl, false, false, false);
  return "";
}

// Characters as WM_CHAR sends them, one UTF-16 unit a message, joined again
// as the window does.
void typeText(const std::string& text) {
  Utf16Units units;
  const auto send = [&](uint32_t unit) {
    char32_t c;
    if (takeUtf16(units, unit, c)) appChar(uint32_t(c));
  };
  for (char32_t r : runes(text)) {
    if (r < 0x10000) {
      send(uint32_t(r));
    } else {
      send(0xD800 + ((uint32_t(r) - 0x10000) >> 10));
      send(0xDC00 + ((uint32_t(r) - 0x10000) & 0x3FF));
    }
  }
}

// Renders the document's current frame at the document's own size, without the interface around
// it; `shot` is the command that saves the window.
Outcome canvas(const std::string& path) {
  Image im(int(engine.doc.W), int(engine.doc.H));
  render(im, engine.frame);
  return writeFile(path, codec::encodePng(im, codec::PngLevel::standard));
}

// The texts must match exactly, including case and spaces.
Outcome expect(const char* what, const std::string& want, const std::string& got) {
  if (want == got) return "";
  return std::string("expected ") + what + " \"" + want + "\", got \"" + got + "\"";
}

// Queues the answer for a colour dialog, so the line has to stand before the one that opens the
// dialog. Colours always get alpha 255.
Outcome colour(const Line& l) {
  if (l.words.size() == 2 && l.words[1] == "cancel") {
    hs.colours.push_back(std::nullopt);
    return "";
  }
  int c[3];
  if (l.words.size() != 4) return "expected R G B or cancel";
  for (int i = 0; i < 3; i++)
    if (!toInt(l.words[size_t(i) + 1], c[i]) || c[i] < 0 || c[i] > 255) return "expected R G B or cancel";
  hs.colours.push_back(RGBA{uint8_t(c[0]), uint8_t(c[1]), uint8_t(c[2]), 255});
  return "";
}

// The picture is stored as the bytes of a CF_DIBV5 bitmap, so the program parses it just as it
// would one from another application.
Outcome clipboardIn(const std::string& path) {
  auto im = readImage(path);
  if (!im) return "cannot read " + path + ": " + im.error().msg;
  hs.clipboard = buildDibV5(*im);
  return "";
}

// Any failure to parse is reported as an empty clipboard, since an empty one fails in the same
// place.
Outcome clipboardOut(const std::string& path) {
  auto im = parseDib(hs.clipboard, kClipDibV5);
  if (!im) return "the clipboard holds no bitmap";
  return writeFile(path, codec::encodePng(*im, codec::PngLevel::standard));
}

Outcome sizeTo(const Line& l) {
  int w, h;
  if (l.words.size() != 3 || !toInt(l.words[1], w) || !toInt(l.words[2], h)) return "expected W H";
  appSize(std::max(w, kMinWidth), std::max(h, kMinHeight));  // the window's minimum tracking size
  return "";
}

// The only command that moves the clock: ticks, and whatever depends on time, happen between other
// lines only through a `wait`.
Outcome wait(const Line& l) {
  int ms;
  if (l.words.size() != 2 || !toInt(l.words[1], ms) || ms < 0) return "expected MS";
  advance(ms);
  return "";
}

using Handler = std::function<Outcome(const Line&)>;

// Commands that take exactly one argument, or the rest of the line.
Handler one(std::function<Outcome(const std::string&)> f) {
  // Words are split at white space, so a path containing a space counts as two arguments and is
  // refused.
  return [f](const Line& l) -> Outcome {
    if (l.words.size() != 2) return "expected one argument";
    return f(l.words[1]);
  };
}
Handler text(std::function<Outcome(const std::string&)> f) {
  // Takes the text as written, inner spaces included, and does no count check: a bare `expect-box`
  // checks for an empty text.
  return [f](const Line& l) { return f(l.rest); };
}
Handler bare(std::function<void()> f) {
  return [f](const Line& l) -> Outcome {
    if (l.words.size() != 1) return "takes no arguments";
    f();
    return "";
  };
}

const std::map<std::string, Handler>& handlers() {
  static const std::map<std::string, Handler> table = {
      {"size", sizeTo},
      {"wait", wait},
      {"paint", bare(paint)},
      {"down", [](const Line& l) { return pointer(l, true); }},
      {"move", [](const Line& l) { return pointer(l, false); }},
      {"up", bare(release)},
      {"drag", drag},
      {"tilt", one([](const std::string& s) -> Outcome {
         return toReal(s, run.tilt) && run.tilt >= 0 && run.tilt <= 90 ? "" : "expected DEG within 0..90";
       })},
      {"wheel", one([](const std::string& s) -> Outcome {
         int d;
         if (!toInt(s, d)) return "expected D";
         wheel(d);
         return "";
       })},
      {"key", [](const Line& l) { return key(l, true, true); }},
      {"keydown", [](const Line& l) { return key(l, true, false); }},
      {"keyup", [](const Line& l) { return key(l, false, true); }},
      {"char", text([](const std::string& s) -> Outcome {
         typeText(s);
         return "";
       })},
      {"action", one([](const std::string& id) -> Outcome {
         action(id);
         app.redraw = true;
         return "";
       })},
      {"drop", [](const Line& l) -> Outcome {
         if (l.words.size() < 2) return "expected PATH...";
         dropFiles(std::vector<std::string>(l.words.begin() + 1, l.words.end()));
         return "";
       }},
      {"close", bare([] {
         if (appClose()) run.closed = true;
       })},
      {"answer", one([](const std::string& a) -> Outcome {
         if (a != "yes" && a != "no") return "expected yes or no";
         hs.answers.push_back(a == "yes" ? kAnswerYes : kAnswerNo);
         return "";
       })},
      {"choose", one([](const std::string& p) -> Outcome {
         hs.chosen.push_back(p == "cancel" ? "" : p);
         return "";
       })},
      {"color", colour},
      {"clipboard", one(clipboardIn)},
      {"clipboard-out", one(clipboardOut)},
      {"shot", one([](const std::string& p) {
         paint();
         return writeFile(p, codec::encodePngRgb(kit.screen));
       })},
      {"canvas", one(canvas)},
      {"save", [](const Line& l) -> Outcome {
         if (l.words.size() != 3) return "expected KIND PATH";
         Err e = save(l.words[2], l.words[1], engine.frame);
         return e ? "save failed: " + e.msg : "";
       }},
      {"reopen", one([](const std::string& p) -> Outcome {
         // Read and checked as opening would, without replacing the open project.
         bool tooLong = false;
         auto bytes = readFile(p, kMaxProjectRead, &tooLong);
         if (!bytes) return "cannot reopen " + p + ": " + bytes.error().msg;
         Err e = tooLong ? Err("Archivo ilegible") : checkProject(*bytes);
         return e ? "cannot reopen " + p + ": " + e.msg : "";
       })},
      {"expect-status", text([](const std::string& t) { return expect("status", t, engine.message); })},
      {"expect-box", text([](const std::string& t) { return expect("message box", t, hs.lastBox); })},
  };
  return table;
}

Line split(int number, const std::string& s) {
  Line l;
  l.number = number;
  std::istringstream in(s);
  for (std::string w; in >> w;) l.words.push_back(w);
  if (!l.words.empty()) {
    // Searching for the first word skips any indentation. Only one space is dropped after it, so
    // "char", two spaces and "a" type a space and then "a".
    size_t at = s.find(l.words[0]) + l.words[0].size();
    if (at < s.size()) at++;  // the single space after the command
    l.rest = s.substr(std::min(at, s.size()));
    while (!l.rest.empty() && (l.rest.back() == '\r' || l.rest.back() == '\n')) l.rest.pop_back();
  }
  return l;
}

// "date YYYY-MM-DD HH:MM:SS" as the first line sets the start of the clock.
std::optional<int64_t> dateLine(const std::string& s) {
  int y, mo, d, h, mi, se;
  char tail;
  // The last conversion catches text after the seconds: it would make the count 7, not 6. The
  // blank before it skips white space, so a trailing CR is accepted.
  if (std::sscanf(s.c_str(), "date %d-%d-%d %d:%d:%d %c", &y, &mo, &d, &h, &mi, &se, &tail) != 6) return std::nullopt;
  return localMs(y, mo, d, h, mi, se);
}

// A new folder of its own under the system's temporary folder.
std::optional<std::string> freshFolder() {
  std::random_device rd;
  std::error_code ec;
  // A name already taken makes `create_directory` return false, and another random number is
  // tried; the limit stops the loop where the folder can't be written at all.
  for (int attempt = 0; attempt < 100; attempt++) {
    fs::path p = fs::temp_directory_path(ec) / ("tarn-play-" + std::to_string(rd()));
    if (fs::create_directory(p, ec)) return p.string();
  }
  return std::nullopt;
}

// Needs the host installed beforehand, since start-up already uses its entries. The first paint
// comes last, after the size and the intro are settled.
void start(const PlayOptions& o) {
  startApp();
  appSize(std::max(o.width, kMinWidth), std::max(o.height, kMinHeight));
  if (o.skipIntro) {
    screen.intro = false;
    form.open = false;
  }
  paint();  // the window's first paint
}

}  // namespace

// Reads the script and checks its date before anything is installed, so the early returns have
// nothing to undo. After that every way out passes through the clean-up at the end. Returns 0 when
// all lines ran or the program closed, else 1.
int play(const PlayOptions& o) {
  std::ifstream in(o.script);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", o.script.c_str());
    return 1;
  }
  std::vector<std::string> lines;
  for (std::string s; std::getline(in, s);) lines.push_back(s);

  // A fixed start, so a script without a date line sees the same local time on every run.
  int64_t startMs = *localMs(2026, 1, 15, 10, 0, 0);
  size_t first = 0;
  if (!lines.empty() && lines[0].starts_with("date ")) {
    auto d = dateLine(lines[0]);
    if (!d) {
      std::fprintf(stderr, "line 1: expected date YYYY-MM-DD HH:MM:SS\n");
      return 1;
    }
    startMs = *d;
    first = 1;
  }

  std::string cache = o.cacheDir;
  // Remembers who owns the folder: only one made here is deleted at the end, a given one stays.
  bool tempCache = cache.empty();
  if (tempCache) {
    auto made = freshFolder();
    if (!made) {
      std::fprintf(stderr, "cannot make a cache directory\n");
      return 1;
    }
    cache = *made;
  }

  run = Run{};
  // `install` resets the host, so the language must be set after it, and both must be done before
  // `start` runs the program's start-up.
  install(startMs, cache);
  host.systemLanguage = o.language;
  start(o);
  int status = 0;
  // A closed program takes no more events: the remaining lines are skipped and the status stays 0.
  for (size_t i = first; i < lines.size() && !run.closed; i++) {
    // Numbers count from 1 and include blank lines, comments and the date line, so messages match
    // what an editor shows.
    Line l = split(int(i) + 1, lines[i]);
    if (l.words.empty() || l.words[0].starts_with("#")) continue;
    auto it = handlers().find(l.words[0]);
    Outcome bad = it == handlers().end() ? "unknown command " + l.words[0] : it->second(l);
    if (!bad.empty()) {
      std::fprintf(stderr, "line %d: %s\n", l.number, bad.c_str());
      status = 1;
      // Stops at the first failure, as later lines would act on a state the script didn't expect.
      break;
    }
  }
  if (run.closed) std::printf("closed\n");
  waitRescueWriters();  // as the process would, before its folder goes
  uninstall();
  if (tempCache) {
    std::error_code ec;
    // With the error code passed in, a failed deletion doesn't throw and leaves the script's
    // status as it is.
    fs::remove_all(cache, ec);
  }
  return status;
}

}  // namespace tarn::headless
