// The Linux host's keyboard translation: keysyms and key positions to the
// Windows virtual-key codes the keyboard path reads.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/gtk/keymap.h"

using namespace tarn::linux_host;

namespace {

struct KeysymCase {
  uint32_t keysym;
  int vk;
  const char* what;
};

TEST(GtkKeymap, KeysymsGiveTheirWindowsCodes) {
  const KeysymCase cases[] = {
      {'a', 'A', "lower-case letter"},        {'Z', 'Z', "upper-case letter"},
      {'0', '0', "digit 0 (fit view)"},       {'9', '9', "digit 9"},
      {0xffb0, 96, "keypad 0"},               {0xffb9, 105, "keypad 9"},
      {0xffbe, 112, "F1 (help)"},             {0xffc9, 123, "F12"},
      {0xff08, 8, "BackSpace"},               {0xff09, 9, "Tab"},
      {0xfe20, 9, "Shift+Tab"},               {0xff0d, 13, "Return"},
      {0xff8d, 13, "keypad Enter"},           {0xff1b, 27, "Escape"},
      {0x0020, 32, "space (pan)"},            {0xff55, 33, "Page Up"},
      {0xff56, 34, "Page Down"},              {0xff51, 37, "Left"},
      {0xff53, 39, "Right"},                  {0xff96, 37, "keypad Left without Num Lock"},
      {0xffff, 46, "Delete"},                 {0xff9f, 46, "keypad Delete"},
      {0xffe3, 17, "Control_L"},              {0xffe4, 17, "Control_R"},
      {0xffe1, 16, "Shift_L"},                {0xffe9, 18, "Alt_L"},
      {0x005b, 219, "bracketleft (smaller)"}, {0x007b, 219, "braceleft"},
      {0x005d, 221, "bracketright (larger)"}, {0x007d, 221, "braceright"},
      {0x002d, 189, "minus"},                 {0x003d, 187, "equal"},
  };
  for (const KeysymCase& c : cases) EXPECT_EQ(vkFromKeysym(c.keysym), c.vk) << c.what;
}

TEST(GtkKeymap, KeysymsWithoutAWindowsCodeGiveZero) {
  const uint32_t none[] = {0, 0x0021 /* exclam */, 0x06d1 /* Cyrillic ya */, 0xfe51 /* dead_acute */,
                           0x04b1 /* kana A */, 0xffbe + 24 /* past F24 */, 0x1000000 + 0x3042 /* Unicode keysym */};
  for (uint32_t k : none) EXPECT_EQ(vkFromKeysym(k), 0) << std::hex << k;
}

TEST(GtkKeymap, KeyPositionsFollowTheUsLayout) {
  // X key codes are evdev codes + 8.
  EXPECT_EQ(vkFromKeycode(16 + 8), 'Q');
  EXPECT_EQ(vkFromKeycode(44 + 8), 'Z');
  EXPECT_EQ(vkFromKeycode(30 + 8), 'A');
  EXPECT_EQ(vkFromKeycode(50 + 8), 'M');
  EXPECT_EQ(vkFromKeycode(2 + 8), '1');
  EXPECT_EQ(vkFromKeycode(11 + 8), '0');
  EXPECT_EQ(vkFromKeycode(26 + 8), 219);
  EXPECT_EQ(vkFromKeycode(27 + 8), 221);
  EXPECT_EQ(vkFromKeycode(1 + 8), 0);  // Escape has a keysym of its own
  EXPECT_EQ(vkFromKeycode(3), 0);      // below the offset: no key
}

struct EventCase {
  uint32_t keysym;
  std::vector<uint32_t> unmodified;
  uint32_t keycode;
  int vk;
  const char* what;
};

TEST(GtkKeymap, EventsTakeTheFirstTranslationThatApplies) {
  const EventCase cases[] = {
      {'z', {'z'}, 52, 'Z', "a Latin letter as typed"},
      // German layout: the key in the US "Y" place types z, and Windows calls it Z.
      {'z', {'z'}, 29, 'Z', "the layout's letter, not its position"},
      {0x0021, {'1'}, 10, '1', "Shift+1 is the digit key"},
      {0x06d1, {0x06d1, 'z'}, 52, 'Z', "Cyrillic ya with a Latin layout beside it"},
      {0x06d1, {0x06d1}, 52, 'Z', "Cyrillic ya on a Russian-only layout: its position"},
      {0x06c8, {0x06c8}, 26 + 8, 219, "Cyrillic ha on the bracket key"},
      {0xfe51, {0xfe51}, 40 + 8, 0, "a dead key off the letter rows"},
      {0xff1b, {}, 9, 27, "Escape"},
  };
  for (const EventCase& c : cases) EXPECT_EQ(translateKey(c.keysym, c.unmodified, c.keycode), c.vk) << c.what;
}

}  // namespace
