#pragma once
// What a host (the Win32 window, the GTK window, the scripted headless host)
// gives the platform-free program: native dialogs, the clipboard, the beep,
// mouse capture and key state. Every entry has a harmless default, so the
// program runs with no host at all (tests).
#include <functional>
#include <optional>
#include <string>

#include "codec/bytes.h"
#include "codec/err.h"
#include "codec/image.h"

namespace tarn {

// Message box flags and answers, with their Win32 values.
inline constexpr int kAskYesNo = 308;      // Yes/No, warning icon, No default
inline constexpr int kAskError = 16;
inline constexpr int kAskWarning = 48;
inline constexpr int kAskInfo = 64;
inline constexpr int kAnswerOk = 1;
inline constexpr int kAnswerYes = 6;
inline constexpr int kAnswerNo = 7;

// Clipboard bitmap formats, with their Win32 values.
inline constexpr int kClipDibV5 = 17;
inline constexpr int kClipDib = 8;

struct Host {
  // A message box with the (already translated) text; returns the answer.
  std::function<int(const std::string& text, int flags)> ask;
  // File dialog for kind k ("tarn", "png", ... or "base" for any image);
  // returns the chosen path, empty when cancelled.
  std::function<std::string(const std::string& kind, bool opening)> choose;
  // Colour dialog starting at the given colour; none when cancelled.
  std::function<std::optional<RGBA>(RGBA initial)> chooseColor;
  // The clipboard's bitmap data in one format: an error when the clipboard
  // is busy, empty bytes when that format is not there.
  std::function<Result<ByteVec>(int format)> readClipboard;
  // Puts a CF_DIBV5 bitmap on the clipboard.
  std::function<Err(const ByteVec& dibv5)> writeClipboard;
  std::function<void(int sound)> beep;
  std::function<void(bool on)> capture;      // hold or release the mouse
  std::function<bool(int vk)> keyDown;       // is the key held now
  std::string cacheDir;                      // the user's cache directory, may be empty
  // Shows kit.screen in the window at once, from inside a long call (the
  // rebuild progress bar); the interface is not laid out for it.
  std::function<void()> present;
  int systemLanguage = 0;                    // the system's interface language when the program has it (0..3), else 0
};

extern Host host;
void resetHost();

// Calls that fall back to the defaults when the host left an entry empty.
int ask(const std::string& text, int flags);
std::string choose(const std::string& kind, bool opening);

}  // namespace tarn
