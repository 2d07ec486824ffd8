#pragma once
// The kinds that move: the GIF of the four animation frames ("gif"), the
// process GIF ("process") and the process videos ("mp4", "avi"). The save
// dispatcher reaches them here; "clearGIF" comes through `other`.
#include <string>

#include "codec/bytes.h"
#include "codec/err.h"
#include "export/process_options.h"

namespace tarn {

// The options and caption text the process exports are made with: the
// interface hands over its own at start-up; until then the defaults and no
// caption text.
struct ProcessSource {
  const ProcessOptions* options = nullptr;
  OverlayText text;
};
extern ProcessSource processSource;

bool motionKind(const std::string& kind);
// Appends the file of a motion kind to out.
Err writeMotion(const std::string& kind, ByteVec& out);

}  // namespace tarn
