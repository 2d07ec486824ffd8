#pragma once
// Scripted runs of the program in the headless host: one command a line.
#include <string>

namespace tarn::headless {

struct PlayOptions {
  std::string script;     // path of the script
  std::string cacheDir;   // the user's cache directory; empty: a fresh temporary one
  bool skipIntro = false; // start with the start screen and the new-project form dismissed
  int language = 0;       // the system's interface language (0 Spanish, 1 English, 2 Russian, 3 Japanese)
  int width = 1180, height = 790;
};

// Runs the script; 0 when every line ran and every expectation held, else 1
// (the failing line and the reason are printed on standard error).
int play(const PlayOptions& o);

}  // namespace tarn::headless
