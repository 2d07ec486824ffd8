#pragma once
// The studio's own sets of commands and dialogs beside the editing tools:
// the settings, the open projects and rescue copies, and the stationery.
#include <string>

namespace tarn {

// "prefs", "tabs", "recover", "rescues", "calib" and "station" in the
// studio dispatcher; false for any other id.
bool studioSetCommand(const std::string& id);
// Draws the popup named by kit.popup when it is one of "prefs", "tabs",
// "rescues", "station", "mybrush" and "calib"; false otherwise.
bool studioSetDialog();

}  // namespace tarn
