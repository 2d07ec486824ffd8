#pragma once
// File and system commands behind the platform hook (`command`, `native6`
// in ui/studio.h): file dialogs, loading and saving, the colour dialog, the
// clipboard, the beep and the yearly archive copy.
#include <string>

namespace tarn {

// The file extension a save command writes ("alpha" -> "png", "single" ->
// "tarn", ...); empty when the id is not a save command.
std::string saveExtension(const std::string& id);

// The platform handler's steps without its re-entry guard; false when no
// step takes the id (it then does nothing at all).
bool platformCommand(const std::string& id);

// The system sound after a save and for "chime".
inline constexpr int kChimeSound = 64;

}  // namespace tarn
