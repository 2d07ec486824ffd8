#pragma once
// Key names of the play scripts and what Windows makes of them.
#include <cstdint>
#include <string>

namespace tarn::headless {

// The virtual-key code of a key name (a letter, a digit, F1-F12, Enter,
// Escape, Tab, Space, Back, Delete, Left, Right, Up, Down, Home, End, PageUp,
// PageDown, Plus, Minus; any letter case); 0 when unknown.
int keyCode(const std::string& name);
// The character message TranslateMessage makes for a key press on a US
// layout (0 when none).
uint32_t keyChar(int vk, bool ctrl, bool shift);

}  // namespace tarn::headless
