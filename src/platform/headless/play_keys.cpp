/*
 * Turns a key name into a virtual-key code, and that code with the state of Ctrl and Shift into
 * the character the press types. The two functions keep no state and use 0 for "none", so a caller
 * can chain them and test each result.
 */
#include "platform/headless/play_keys.h"

#include <algorithm>
#include <cctype>

namespace tarn::headless {

namespace {

struct Named { const char* name; int vk; };
constexpr Named kNamed[] = {
    {"enter", 13}, {"escape", 27}, {"tab", 9}, {"space", 32}, {"back", 8}, {"delete", 46},
    {"left", 37}, {"up", 38}, {"right", 39}, {"down", 40}, {"home", 36}, {"end", 35},
    {"pageup", 33}, {"pagedown", 34}, {"plus", 187}, {"minus", 189},
};

}  // namespace

int keyCode(const std::string& name) {
  std::string n = name;
  std::transform(n.begin(), n.end(), n.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  if (n.size() == 1 && n[0] >= 'a' && n[0] <= 'z') return n[0] - 'a' + 'A';
  if (n.size() == 1 && n[0] >= '0' && n[0] <= '9') return n[0];
  if (n.size() >= 2 && n[0] == 'f' && std::all_of(n.begin() + 1, n.end(), ::isdigit)) {
    int k = std::stoi(n.substr(1));
    // F1 is 112, so "f5" gives 116; "f0" and "f13" are unknown.
    return k >= 1 && k <= 12 ? 111 + k : 0;
  }
  for (auto& k : kNamed)
    if (n == k.name) return k.vk;
  return 0;
}

uint32_t keyChar(int vk, bool ctrl, bool shift) {
  // Ctrl with a letter gives its control character, whatever Shift is: Ctrl+Z is 90 - 65 + 1 = 26.
  if (vk >= 'A' && vk <= 'Z') return ctrl ? uint32_t(vk - 'A' + 1) : uint32_t(shift ? vk : vk - 'A' + 'a');
  if (ctrl) return vk == 13 ? 10 : 0;
  // The string is indexed by the digit, so it starts with the sign above 0; Shift+2 gives '@'.
  if (vk >= '0' && vk <= '9') return shift ? uint32_t(")!@#$%^&*("[vk - '0']) : uint32_t(vk);
  switch (vk) {
    case 8: case 9: case 13: case 27: case 32: return uint32_t(vk);
    case 187: return shift ? '+' : '=';
    case 189: return shift ? '_' : '-';
    default: return 0;
  }
}

}  // namespace tarn::headless
