#pragma once
// The file named when the program is started (a double click on a project,
// "Open with" on an image, `tarn FILE` in a terminal). Every window host
// calls this once its window is up, so that an error box has it beneath.
#include <string>
#include <string_view>

namespace tarn {

// A ".tarn" path (any case) opens as the project, in place of the
// new-project form; any other path is imported as a layer of the new page,
// as dropping the file would. A path that cannot be opened gets the
// program's error box and leaves the start as it was.
// kRescueArgument in place of a path opens the recovery list instead.
void openAtStart(const std::string& path);

// What the system gives a program it restarts after ending the session
// (Windows' restart after an update): the rescue copies are offered.
inline constexpr std::string_view kRescueArgument = "--recuperar";

}  // namespace tarn
