#pragma once
// The save dispatcher over every kind: the exports of the drawing process
// and of the animation here, the project kinds and the PNG through the
// project's own `save`. The bytes reach the file only when the writer
// succeeds, through the atomic write.
#include <string>

#include "codec/err.h"
#include "export/process_options.h"

namespace tarn {

// True for the kinds written by this module.
bool exportKind(const std::string& kind);

// Writes a file of the given kind; f is the frame of single-picture kinds.
// A running process replay is ended first, so the page is whole.
Err saveKind(const std::string& path, const std::string& kind, int f, const ProcessOptions& o, const OverlayText& t);

}  // namespace tarn
