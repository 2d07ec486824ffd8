#pragma once
// The scripted headless host: no window, a virtual clock, native dialogs
// answered from queues, and an in-memory clipboard. It delivers the same
// events as a window host, through the calls of ui/app.h.
#include <cstdint>
#include <deque>
#include <optional>
#include <set>
#include <string>

#include "codec/bytes.h"
#include "codec/image.h"

namespace tarn::headless {

struct HeadlessState {
  int64_t now = 0;        // the virtual clock, ms since the epoch
  int64_t nextTick = 0;   // when the 16 ms timer fires next
  std::deque<int> answers;                  // for the next questions (Yes/No boxes)
  std::deque<std::string> chosen;           // for the next file dialogs; empty: cancel
  std::deque<std::optional<RGBA>> colours;  // for the next colour dialogs
  ByteVec clipboard;      // CF_DIBV5 bytes, empty when the clipboard holds no bitmap
  std::string lastBox;    // text of the last message box
  std::set<int> held;     // virtual keys held now
  bool captured = false;  // the mouse capture is held
  int paints = 0;         // frames painted
};

extern HeadlessState hs;

// Installs the virtual clock (starting at startMs) and the host entries.
void install(int64_t startMs, const std::string& cacheDir);
// Takes the host and the clock back to their defaults.
void uninstall();

// Advances the virtual clock by ms, firing the timer every 16 ms and
// painting whenever a tick asks for it.
void advance(int64_t ms);
// Paints one frame (the window's WM_PAINT).
void paint();

// Milliseconds since the epoch of a local calendar time; none when invalid.
std::optional<int64_t> localMs(int year, int month, int day, int hour, int minute, int second);

}  // namespace tarn::headless
