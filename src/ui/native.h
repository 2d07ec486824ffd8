#pragma once
// File and system commands behind the platform hook (`command`, `native6`
// in ui/studio.h): file dialogs, loading and saving, the colour dialog, the
// clipboard, the beep and the yearly archive copy.
#include <string>

namespace tarn {

// The file extension a save command writes ("alpha" -> "png", "single" ->
// "tarn", ...); empty when the id is not a save command.
std::string saveExtension(const std::string& id);

// The program's folder under the user's cache directory (found at
// start-up); empty when there is none.
std::string shelfFolder();

// After a project was read: the first frame, the view fitted and upright,
// the form and the popup closed, the layer list at its top.
void showOpened();

// The system sound after a save and for "chime".
inline constexpr int kChimeSound = 64;

}  // namespace tarn
