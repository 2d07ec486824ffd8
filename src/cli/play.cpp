/*
 * Turns the words after "play" into a PlayOptions and returns what headless::play gives for it; a
 * malformed command line prints the usage and returns 2 before anything is played.
 */
#include "cli/play.h"

#include <cstdio>
#include <cstdlib>

#include "platform/headless/play_script.h"

namespace tarn {

int playCommand(const std::vector<std::string>& args) {
  headless::PlayOptions o;
  for (size_t i = 0; i < args.size(); i++) {
    const std::string& a = args[i];
    if (a == "--skip-intro") {
      o.skipIntro = true;
    } else if (a == "--cache" && i + 1 < args.size()) {
      o.cacheDir = args[++i];
    } else if (a == "--lang" && i + 1 < args.size()) {
      o.language = std::atoi(args[++i].c_str());
      // A number outside 0 to 3 selects language 0 rather than the usage error.
      if (o.language < 0 || o.language > 3) o.language = 0;
    } else if (a == "--size" && i + 2 < args.size()) {
      o.width = std::atoi(args[i + 1].c_str());
      o.height = std::atoi(args[i + 2].c_str());
      i += 2;
    } else if (o.script.empty() && !a.starts_with("--")) {
      // Only the first plain word is taken; a second one, or an option lacking its value, reaches
      // the usage branch.
      o.script = a;
    } else {
      std::fprintf(stderr, "usage: tarn-cli play [--skip-intro] [--cache DIR] [--lang N] [--size W H] SCRIPT\n");
      return 2;
    }
  }
  if (o.script.empty()) {
    std::fprintf(stderr, "usage: tarn-cli play [--skip-intro] [--cache DIR] [--lang N] [--size W H] SCRIPT\n");
    return 2;
  }
  return headless::play(o);
}

}  // namespace tarn
