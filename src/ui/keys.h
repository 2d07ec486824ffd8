#pragma once
// The keyboard beyond the shared contract (studio.h declares keyDown, keyUp
// and charInput): Windows virtual-key codes, hotkeys and their rebinding.
#include <array>
#include <cstdint>
#include <string>

namespace tarn {

// The virtual-key codes the program reacts to, with their Win32 values.
namespace vk {
inline constexpr int back = 8, tab = 9, enter = 13, control = 17, escape = 27, space = 32;
inline constexpr int pageUp = 33, pageDown = 34, left = 37, right = 39, del = 46;
inline constexpr int numpad0 = 96, numpad9 = 105, f1 = 112;
inline constexpr int bracketLeft = 219, bracketRight = 221;  // VK_OEM_4, VK_OEM_6
}  // namespace vk

// The hotkey commands in dialog order, and their labels.
inline constexpr std::array<const char*, 12> keyOrder = {"pen0", "pen6", "pen8", "pen7", "pen9", "rect",
                                                         "free", "magic", "type", "station", "swap", "pause"};
inline constexpr std::array<const char*, 12> keyLabels = {"Plumilla", "Goma", "Gotero", "Cubo",
                                                          "Recta", "Rectángulo", "Lazo", "Varita",
                                                          "Texto", "Papelería", "Intercambiar", "Pausa"};

// A hotkey read from the options: taken only for a command of the map and a
// code of 0..90.
void storedKey(const std::string& id, int64_t code);

// Hotkeys, Ctrl shortcuts and selection keys; true when the key was handled.
bool handleKey6(int vk);
// Whether Ctrl is held now.
bool ctrlHeld();

// The rebinding dialog (popup "hotkeys").
void hotkeysDialog();

}  // namespace tarn
