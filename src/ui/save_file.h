#pragma once
// Saving from the interface: every kind through the export dispatcher, with
// the process options of the menus and the interface's faces for captions.
#include <string>

#include "codec/err.h"
#include "export/process_options.h"

namespace tarn {

// The bold face, or the Japanese face for text that needs it.
OverlayText overlayText();

// Writes a file of the given kind (f: the frame of single-picture kinds).
Err saveFile(const std::string& path, const std::string& kind, int f);

}  // namespace tarn
