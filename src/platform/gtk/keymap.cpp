// X keysyms and key positions to Windows virtual-key codes.
#include "platform/gtk/keymap.h"

namespace tarn::linux_host {

namespace {

struct KeyPair {
  uint32_t keysym;
  int vk;
};

// Keysyms outside the ranges handled in vkFromKeysym, with their Win32 codes.
constexpr KeyPair kNamed[] = {
    {0xff08, 8},    // BackSpace
    {0xff09, 9},    // Tab
    {0xfe20, 9},    // ISO_Left_Tab (Shift+Tab)
    {0xff0b, 12},   // Clear
    {0xff9d, 12},   // KP_Begin (keypad 5 without Num Lock)
    {0xff0d, 13},   // Return
    {0xff8d, 13},   // KP_Enter
    {0xffe1, 16},   // Shift_L
    {0xffe2, 16},   // Shift_R
    {0xffe3, 17},   // Control_L
    {0xffe4, 17},   // Control_R
    {0xffe9, 18},   // Alt_L
    {0xffea, 18},   // Alt_R
    {0xfe03, 18},   // ISO_Level3_Shift (AltGr)
    {0xff13, 19},   // Pause
    {0xffe5, 20},   // Caps_Lock
    {0xff1b, 27},   // Escape
    {0x0020, 32},   // space
    {0xff80, 32},   // KP_Space
    {0xff55, 33},   // Prior (Page Up)
    {0xff9a, 33},   // KP_Prior
    {0xff56, 34},   // Next (Page Down)
    {0xff9b, 34},   // KP_Next
    {0xff57, 35},   // End
    {0xff9c, 35},   // KP_End
    {0xff50, 36},   // Home
    {0xff95, 36},   // KP_Home
    {0xff51, 37},   // Left
    {0xff96, 37},   // KP_Left
    {0xff52, 38},   // Up
    {0xff97, 38},   // KP_Up
    {0xff53, 39},   // Right
    {0xff98, 39},   // KP_Right
    {0xff54, 40},   // Down
    {0xff99, 40},   // KP_Down
    {0xff60, 41},   // Select
    {0xff61, 44},   // Print
    {0xff63, 45},   // Insert
    {0xff9e, 45},   // KP_Insert
    {0xffff, 46},   // Delete
    {0xff9f, 46},   // KP_Delete
    {0xff6a, 47},   // Help
    {0xffeb, 91},   // Super_L
    {0xffec, 92},   // Super_R
    {0xff67, 93},   // Menu
    {0xffaa, 106},  // KP_Multiply
    {0xffab, 107},  // KP_Add
    {0xffac, 108},  // KP_Separator
    {0xffad, 109},  // KP_Subtract
    {0xffae, 110},  // KP_Decimal
    {0xffaf, 111},  // KP_Divide
    {0xff7f, 144},  // Num_Lock
    {0xff14, 145},  // Scroll_Lock
    // The punctuation keys of a US layout, unshifted and shifted, as the
    // VK_OEM codes Windows gives them.
    {0x003b, 186}, {0x003a, 186},  // semicolon, colon
    {0x003d, 187}, {0x002b, 187},  // equal, plus
    {0x002c, 188}, {0x003c, 188},  // comma, less
    {0x002d, 189}, {0x005f, 189},  // minus, underscore
    {0x002e, 190}, {0x003e, 190},  // period, greater
    {0x002f, 191}, {0x003f, 191},  // slash, question
    {0x0060, 192}, {0x007e, 192},  // grave, asciitilde
    {0x005b, 219}, {0x007b, 219},  // bracketleft, braceleft
    {0x005c, 220}, {0x007c, 220},  // backslash, bar
    {0x005d, 221}, {0x007d, 221},  // bracketright, braceright
    {0x0027, 222}, {0x0022, 222},  // apostrophe, quotedbl
};

// Letters, digits and brackets by their evdev codes (X key code - 8).
constexpr KeyPair kPositions[] = {
    {16, 'Q'}, {17, 'W'}, {18, 'E'}, {19, 'R'}, {20, 'T'}, {21, 'Y'}, {22, 'U'}, {23, 'I'}, {24, 'O'}, {25, 'P'},
    {30, 'A'}, {31, 'S'}, {32, 'D'}, {33, 'F'}, {34, 'G'}, {35, 'H'}, {36, 'J'}, {37, 'K'}, {38, 'L'},
    {44, 'Z'}, {45, 'X'}, {46, 'C'}, {47, 'V'}, {48, 'B'}, {49, 'N'}, {50, 'M'},
    {2, '1'}, {3, '2'}, {4, '3'}, {5, '4'}, {6, '5'}, {7, '6'}, {8, '7'}, {9, '8'}, {10, '9'}, {11, '0'},
    {26, 219}, {27, 221},
};

constexpr uint32_t kKeycodeOffset = 8;  // X key codes are evdev codes + 8

}  // namespace

int vkFromKeysym(uint32_t k) {
  if (k >= 'a' && k <= 'z') return int(k - 'a' + 'A');
  if (k >= 'A' && k <= 'Z') return int(k);
  if (k >= '0' && k <= '9') return int(k);
  if (k >= 0xffb0 && k <= 0xffb9) return int(k - 0xffb0 + 96);   // KP_0..KP_9
  if (k >= 0xffbe && k <= 0xffd5) return int(k - 0xffbe + 112);  // F1..F24
  for (const KeyPair& p : kNamed)
    if (p.keysym == k) return p.vk;
  return 0;
}

int vkFromKeycode(uint32_t keycode) {
  if (keycode < kKeycodeOffset) return 0;
  for (const KeyPair& p : kPositions)
    if (p.keysym == keycode - kKeycodeOffset) return p.vk;
  return 0;
}

int translateKey(uint32_t keysym, std::span<const uint32_t> unmodified, uint32_t keycode) {
  if (int v = vkFromKeysym(keysym)) return v;
  for (uint32_t k : unmodified)
    if (int v = vkFromKeysym(k)) return v;
  return vkFromKeycode(keycode);
}

}  // namespace tarn::linux_host
