#pragma once
// The single-picture and archive exports of the current page.
#include <string>

#include "codec/bytes.h"
#include "codec/err.h"

namespace tarn {

// The kinds `other` writes: "alpha", "jpg", "bmp", "tif", "psd", "zip",
// "ora", "pdf", "single" and "clearGIF".
bool isExportKind(const std::string& kind);

// Appends the export of the current page for `kind` to b, composited at
// animation frame f. Kinds it does not know get the OpenRaster writer.
Err other(ByteVec& b, const std::string& kind, int f);

}  // namespace tarn
