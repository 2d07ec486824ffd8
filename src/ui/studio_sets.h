#pragma once
// The studio's own sets of commands and dialogs beside the editing tools:
// the settings, the open projects and rescue copies, and the stationery.
#include <cstddef>
#include <cstdint>
#include <string>

namespace tarn {

// "prefs", "tabs", "recover", "rescues", "calib" and "station" in the
// studio dispatcher; false for any other id.
bool studioSetCommand(const std::string& id);
// Draws the popup named by kit.popup when it is one of "prefs", "tabs",
// "rescues", "station", "mybrush" and "calib"; false otherwise.
bool studioSetDialog();

// ---- The open projects and rescue copies (sessions_ui.cpp)

// "tabs", "recover" and "rescues" in the studio dispatcher.
bool sessionCommand(const std::string& id);
// The popups "tabs" and "rescues".
bool sessionDialog();
// "openTab", "closeTab" and "restore:" behind the platform hook.
bool sessionNative(const std::string& id);
// Tab i becomes the current project (the popup and the form close).
void resumeTab(size_t i);
// Ctrl+Tab: the first tab becomes current and goes to the end of the list.
void cycleTabs();
// The rescue step of the once-a-second tick: the writer's last result in the
// status line, and a new copy when one is due.
void rescueStep(int64_t now);

}  // namespace tarn
