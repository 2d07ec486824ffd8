#pragma once
// The studio's own sets of commands and dialogs beside the editing tools:
// the settings, the open projects and rescue copies, and the stationery.
#include <cstddef>
#include <cstdint>
#include <string>

#include "codec/err.h"

namespace tarn {

// "prefs", "tabs", "recover", "rescues", "calib" and "station" in the
// studio dispatcher; false for any other id.
bool studioSetCommand(const std::string& id);
// Draws the popup named by kit.popup when it is one of "prefs", "tabs",
// "rescues", "station", "mybrush" and "calib"; false otherwise.
bool studioSetDialog();
// "openTab", "closeTab", "restore:", "tip", "ibrush" ("ibrush:" with a
// path) and "obrush" behind the platform hook.
bool studioSetNative(const std::string& id);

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

// ---- The stationery (stationery_ui.cpp)

bool stationeryCommand(const std::string& id);  // "station", "calib"
bool stationeryDialog();                          // "station", "mybrush", "calib"
bool stationeryNative(const std::string& id);   // "tip", "ibrush", "obrush"
// The current nib becomes the pen in use: tool 0, its eraser flag, its size
// and its pigment as the current colour.
void useNib();
// A ".tbrush" file (any letter case) into the library as the current nib,
// or any other image as the current nib's tip.
Err tipFile(const std::string& path);
// The current nib, at the current size and colour, as a brush file.
Err storeNib(const std::string& path);
// A pointer move on the calibration pad with device pressure v.
void calibrationSample(double v);

}  // namespace tarn
