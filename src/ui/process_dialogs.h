#pragma once
// The interface side of the process exports: the recording settings inside
// the generic popup frame ("settings"), "Cursor y créditos" ("film") and the
// faces the captions are drawn with.
#include "export/process_options.h"

namespace tarn {

// The bold face, or the Japanese face for text that needs it.
OverlayText overlayText();

// The controls of "Grabación   /   GIF del proceso", from the frame's corner.
void recordingSettings(int x, int y);
// The "film" dialog.
void filmDialog();

}  // namespace tarn
