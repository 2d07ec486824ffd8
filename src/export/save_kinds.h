#pragma once
// The save dispatcher: every save and export command writes its file
// through here, and only a writer that succeeded reaches the disk.
#include <string>

#include "codec/err.h"

namespace tarn {

// Writes a file of the given kind; f is the animation frame of the
// single-picture kinds. Nothing is written when the writer fails.
Err save(const std::string& path, const std::string& kind, int f);

}  // namespace tarn
