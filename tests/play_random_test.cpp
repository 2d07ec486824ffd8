// A minute of random input, from a fixed seed, through the whole program in
// the headless host: pointer, pen, keys, characters, commands, resizes and
// dialog answers in any order must never crash it or hang it. The sanitizer
// build runs the same script.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include "cli_path.h"

namespace fs = std::filesystem;

namespace {

const char* const kKeys[] = {"A", "B", "E", "G", "L", "R", "S", "Z", "Y", "0", "5", "F1", "F5", "F12", "Enter",
                             "Escape", "Tab", "Space", "Back", "Delete", "Left", "Right", "Up", "Down", "Home",
                             "End", "PageUp", "PageDown", "Plus", "Minus"};
const char* const kTexts[] = {"a", "Capa 7", "Слой", "レイヤー", "ñandú", "12", "  ", "x|y"};
const char* const kActions[] = {
    "undo", "redo", "trial", "discard", "add", "del", "up", "down", "fit", "plus", "minus", "straight",
    "pen0", "pen3", "pen5", "pen6", "pen9", "pen12", "pen16", "pen17", "fx0", "fx3", "fx8", "select",
    "all", "invert", "none", "grid", "rule", "fusion", "rename", "duplicate", "merge", "clear", "new",
    "hotkeys", "paper", "adjust", "png", "tarn", "open", "base", "rgb", "intro", "play", "nosuchcommand"};

std::string randomScript(unsigned seed) {
  std::mt19937 rng(seed);
  auto pick = [&](int n) { return int(rng() % unsigned(n)); };
  auto x = [&] { return pick(1180); };
  auto y = [&] { return pick(790); };
  auto pressure = [&] { return pick(2) ? " " + std::to_string(pick(101) / 100.0) : std::string(); };
  std::ostringstream s;
  for (long t = 0; t < 60000;) {
    int r = pick(100);
    if (r < 18) {
      int ms = 1 + pick(150);
      s << "wait " << ms << "\n";
      t += ms;
    } else if (r < 34) s << "move " << x() << " " << y() << pressure() << "\n";
    else if (r < 42) s << "down " << x() << " " << y() << pressure() << "\n";
    else if (r < 50) s << "up\n";
    else if (r < 56) s << "drag " << x() << " " << y() << " " << x() << " " << y() << " " << 2 + 2 * pick(8) << pressure() << "\n";
    else if (r < 66) s << "key " << kKeys[pick(std::size(kKeys))] << (pick(3) ? "" : " ctrl") << (pick(4) ? "" : " shift") << "\n";
    else if (r < 70) s << (pick(2) ? "keydown " : "keyup ") << kKeys[pick(std::size(kKeys))] << "\n";
    else if (r < 75) s << "char " << kTexts[pick(std::size(kTexts))] << "\n";
    else if (r < 82) s << "action " << kActions[pick(std::size(kActions))] << "\n";
    else if (r < 85) s << "wheel " << (pick(2) ? 120 : -120) << "\n";
    else if (r < 87) s << "size " << 700 + pick(800) << " " << 600 + pick(400) << "\n";
    else if (r < 89) s << "tilt " << pick(91) << "\n";
    else if (r < 93) s << "paint\n";
    else if (r < 96) s << "answer " << (pick(2) ? "yes" : "no") << "\n";
    else if (r < 98) s << "choose cancel\n";
    else s << "color " << pick(256) << " " << pick(256) << " " << pick(256) << "\n";
  }
  return s.str();
}

// Edits as a user makes them, in the window at its default size, with a frame
// painted after only some of them: the clicks that follow the others meet the
// rows and popups of a frame that no longer shows the state. The project is
// saved and reopened after every step.
std::string randomEditScript(unsigned seed) {
  std::mt19937 rng(seed);
  auto pick = [&](int n) { return int(rng() % unsigned(n)); };
  static const char* const kEdits[] = {"add", "add", "add",     "undo",  "undo",    "undo", "del",   "del",  "redo",
                                       "up",  "down", "duplicate", "clear", "forward", "prev", "index", "tabs", "fan"};
  std::ostringstream s;
  for (int step = 0; step < 100; step++) {
    const int r = pick(100);
    if (r < 45) s << "action " << kEdits[pick(std::size(kEdits))] << "\n";
    else if (r < 55) s << "key " << (pick(3) ? "Escape" : "Enter ctrl") << "\n";
    else s << "drag " << 330 + pick(520) << " " << 80 + pick(650) << " " << 330 + pick(520) << " " << 80 + pick(650)
           << " " << 2 + 2 * pick(6) << "\n";
    if (pick(100) < 35) s << (pick(2) ? "paint\n" : "wait 20\n");
    if (pick(2)) {
      const int c = pick(20);
      if (c < 15) s << "down " << 1000 + pick(150) << " " << (pick(2) ? 95 : 95 + 20 * pick(5)) << "\nup\n";  // a layer row, most often the top one
      else if (c < 16) s << "down 980 " << 95 + 20 * pick(5) << "\nup\n";                           // its eye
      else s << "down " << 300 + pick(600) << " " << 220 + pick(360) << "\nup\n";                   // a popup row or a page
    }
    s << "save tarn edits.tarn\nreopen edits.tarn\n";
  }
  return s.str();
}

}  // namespace

TEST(PlayRandom, RandomEditsWithStaleClicksSaveAndReopenAfterEveryStep) {
  fs::path dir = fs::temp_directory_path() / ("tarn-play-edits-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const char* env = std::getenv("TARN_CLI");
  std::string exe = env ? env : (fs::read_symlink("/proc/self/exe").parent_path() / "tarn-cli").string();
  for (unsigned seed = 1; seed <= 6; seed++) {
    fs::path script = dir / ("edits" + std::to_string(seed) + ".play");
    std::ofstream(script) << randomEditScript(seed);
    std::string cmd = "cd '" + dir.string() + "' && timeout 120 '" + exe + "' play --skip-intro '" +
                      script.string() + "' >out.txt 2>err.txt";
    int rc = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(rc)) << "seed " << seed;
    // A save that fails, or one that does not reopen, stops the run with its line.
    EXPECT_EQ(WEXITSTATUS(rc), 0) << "seed " << seed << ": " << std::ifstream(dir / "err.txt").rdbuf();
  }
  fs::remove_all(dir);
}

TEST(PlayRandom, AMinuteOfRandomInputRunsClean) {
  fs::path dir = fs::temp_directory_path() / ("tarn-play-random-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  {
    const unsigned seed = 2026;
    fs::path script = dir / ("random" + std::to_string(seed) + ".play");
    std::ofstream(script) << randomScript(seed);
    const std::string exe = tarnCli();
    // From the start screen and the new-project form, as a user meets them.
    {
      std::string cmd = "cd '" + dir.string() + "' && timeout 600 '" + exe + "' play '" + script.string() +
                        "' >out.txt 2>err.txt";
      int rc = std::system(cmd.c_str());
      ASSERT_TRUE(WIFEXITED(rc)) << "seed " << seed;
      // No expectation in the script can fail, so anything but 0 is a crash,
      // a sanitizer report or a hang.
      EXPECT_EQ(WEXITSTATUS(rc), 0) << "seed " << seed << ": " << std::ifstream(dir / "err.txt").rdbuf();
    }
  }
  fs::remove_all(dir);
}
