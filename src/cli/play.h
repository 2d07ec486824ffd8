#pragma once
// tarn-cli play: runs a script of window events in the headless host.
#include <string>
#include <vector>

namespace tarn {

// The arguments after "play": [--skip-intro] [--cache DIR] [--size W H] SCRIPT.
int playCommand(const std::vector<std::string>& args);

}  // namespace tarn
