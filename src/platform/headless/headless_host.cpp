// The headless host's entries: message boxes answered from the queue (an
// unqueued question answers No), file and colour dialogs from their queues,
// a clipboard in memory and a clock that moves only when the script waits.
#include "platform/headless/headless_host.h"

#include <cstdio>
#include <ctime>

#include "engine/clock.h"
#include "ui/app.h"
#include "ui/host.h"

namespace tarn::headless {

// One state for the whole process: the host and clock entries reach it as a global, so two
// headless runs can't overlap.
HeadlessState hs;

namespace {

// The low four bits hold the button set, so icon flags don't matter: 0x24 & 0xF is 4, a question.
bool isQuestion(int flags) { return (flags & 0xF) == 4; }  // MB_YESNO

// The text is kept before the kinds part, so `lastBox` holds questions as well as plain boxes. A
// plain box leaves the answer queue untouched.
int askBox(const std::string& text, int flags) {
  hs.lastBox = text;
  if (!isQuestion(flags)) {
    std::printf("box: %s\n", text.c_str());
    return kAnswerOk;
  }
  if (hs.answers.empty()) {
    std::printf("question (no answer queued, No): %s\n", text.c_str());
    return kAnswerNo;
  }
  int a = hs.answers.front();
  hs.answers.pop_front();
  std::printf("question (%s): %s\n", a == kAnswerYes ? "Yes" : "No", text.c_str());
  return a;
}

std::string chooseFile(const std::string& kind, bool opening) {
  if (hs.chosen.empty()) {
    std::printf("file dialog (%s %s, none queued): cancelled\n", opening ? "open" : "save", kind.c_str());
    return "";
  }
  std::string p = hs.chosen.front();
  hs.chosen.pop_front();
  return p;
}

// A queued nullopt cancels just as an empty queue does, but is used up and prints nothing.
std::optional<RGBA> chooseColour(RGBA) {
  if (hs.colours.empty()) {
    std::printf("colour dialog (none queued): cancelled\n");
    return std::nullopt;
  }
  auto c = hs.colours.front();
  hs.colours.pop_front();
  return c;
}

// Another format gives an empty vector, not an error, which is also what an empty clipboard gives.
Result<ByteVec> readClipboard(int format) {
  if (format != kClipDibV5) return ByteVec();
  return hs.clipboard;
}

std::tm localOf(int64_t ms) { return localTimeOf(std::time_t(ms / 1000)); }

}  // namespace

// The state is replaced first, so answers queued before this call are lost. `resetHost` has to
// come before the entries are set, or it would take them away again.
void install(int64_t startMs, const std::string& cacheDir) {
  hs = HeadlessState{};
  hs.now = startMs;
  hs.nextTick = startMs + kTickMs;
  clockSource.nowMs = [] { return hs.now; };
  clockSource.localTime = [] { return localOf(hs.now); };
  resetHost();
  host.ask = askBox;
  host.choose = chooseFile;
  host.chooseColor = chooseColour;
  host.readClipboard = readClipboard;
  host.writeClipboard = [](const ByteVec& dib) {
    hs.clipboard = dib;
    return Err();
  };
  host.beep = [](int sound) { std::printf("beep %d\n", sound); };
  host.capture = [](bool on) { hs.captured = on; };
  host.keyDown = [](int vk) { return hs.held.count(vk) > 0; };
  host.cacheDir = cacheDir;
}

void uninstall() {
  resetHost();
  resetClock();
}

void paint() {
  appPaint();
  hs.paints++;
}

// Each tick runs with the clock at its own due time, not at the end of the wait. From 0 with a 16
// ms tick, advancing 40 ticks at 16 and 32 and stops at 40; `nextTick` stays 48, so the remainder
// counts towards the next call.
void advance(int64_t ms) {
  int64_t end = hs.now + ms;
  while (hs.nextTick <= end) {
    hs.now = hs.nextTick;
    hs.nextTick += kTickMs;
    if (appTick()) paint();
  }
  hs.now = end;
}

std::optional<int64_t> localMs(int year, int month, int day, int hour, int minute, int second) {
  std::tm tm{};
  tm.tm_year = year - 1900, tm.tm_mon = month - 1, tm.tm_mday = day;
  tm.tm_hour = hour, tm.tm_min = minute, tm.tm_sec = second;
  // Lets the C library decide whether daylight saving time applies on that date.
  tm.tm_isdst = -1;
  std::tm asked = tm;
  std::time_t t = std::mktime(&tm);
  // `mktime` carries an impossible day over into the next month: 30 February comes back as a day
  // in March, so the changed day or month shows that the date was invalid.
  if (t == std::time_t(-1) || tm.tm_mday != asked.tm_mday || tm.tm_mon != asked.tm_mon) return std::nullopt;
  return int64_t(t) * 1000;
}

}  // namespace tarn::headless
