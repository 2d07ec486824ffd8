#pragma once
// Which of the image types another Linux program offers on the clipboard
// the host reads: lossless ones first, only those the program's own
// decoders read within their limits.
#include <string>
#include <vector>

namespace tarn::linux_host {

// The MIME type to ask for; empty when none of the offered types is an image
// the program reads.
std::string pickImageType(const std::vector<std::string>& offered);

}  // namespace tarn::linux_host
