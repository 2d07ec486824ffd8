#pragma once
// tarn-cli video: the full-resolution process video of a page.
#include <string>
#include <vector>

namespace tarn {

// tarn-cli video FILE OUT.mp4|OUT.avi [--page P] [--fps N] [--seconds S] [--max-side PX];
// args are the words after "video". Returns the exit status.
int videoCommand(const std::vector<std::string>& args);

}  // namespace tarn
