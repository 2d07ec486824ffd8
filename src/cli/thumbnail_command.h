#pragma once
// tarn-cli thumbnail: the picture file managers show for a project (the
// freedesktop thumbnailer entry runs it).
#include <string>
#include <vector>

namespace tarn {

// tarn-cli thumbnail FILE OUT.png SIZE; args are the words after
// "thumbnail". Returns the exit status.
int thumbnailCommand(const std::vector<std::string>& args);

}  // namespace tarn
