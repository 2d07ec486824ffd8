#pragma once
// The dialogs of the process exports: the recording settings inside the
// generic popup frame ("settings") and "Cursor y créditos" ("film").
namespace tarn {

// The controls of "Grabación   /   GIF del proceso", from the frame's corner.
void recordingSettings(int x, int y);
// The "film" dialog.
void filmDialog();

}  // namespace tarn
