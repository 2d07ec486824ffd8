// Keys, characters, pointer events and commands in any order leave the
// interface consistent and never crash.
#include <random>

#include "ui/keys.h"
#include "ui/new_project.h"
#include "ui/pointer.h"
#include "ui_input_fixture.h"

using namespace tarn;

namespace {
using UiKeysAnyOrder = tarn::testing::InputTest;
}

// Sends 20,000 random events through the pointer, key, character, command and drawing calls, and
// after each one checks the limits of brush size, tool number, history length and form fields. The
// checks are ASSERTs, so the run stops at the first step that breaks a limit.
TEST_F(UiKeysAnyOrder, RandomInputNeverBreaksTheState) {
  // createDoc takes the page size from these fields.
  form.fields = {"96", "80"};
  createDoc();
  ASSERT_EQ(engine.doc.W, 96);
  const int keys[] = {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'I', 'K', 'L', 'M', 'P', 'T', 'V', 'W', 'X', 'Y', 'Z',
                      '0', '5', vk::back, vk::tab, vk::enter, vk::control, vk::escape, vk::space, vk::pageUp,
                      vk::pageDown, vk::left, vk::right, vk::del, vk::numpad0 + 4, vk::f1, vk::bracketLeft,
                      vk::bracketRight, 0, 255, -7};
  const char* ids[] = {"undo", "redo", "trial", "discard", "fit", "plus", "minus", "hide", "reset", "play",
                       "straight", "pause", "axis", "all", "invert", "none", "rect", "free", "magic", "add",
                       "del", "blink", "cover", "fusion", "hotkeys", "manual", "fx2nd", "folders", "select",
                       "pen0", "pen6", "pen7", "pen8", "pen9", "pen20", "pen23", "dots", "stripes", "solid",
                       "new", "intro", "grid", "rule", "paste", "", "nonsense"};
  // The standard fixes this generator's output for a seed, and pick uses a plain remainder, so a
  // failing run can be repeated.
  std::mt19937 rng(20240611);
  auto pick = [&](int n) { return int(rng() % unsigned(n)); };
  for (int i = 0; i < 20000; i++) {
    switch (pick(10)) {
      // x runs from -100 to 1299, so some points fall outside the 1180 px window. Pressure runs
      // from 0 to 1 inclusive.
      case 0: kit.cursor = {pick(1400) - 100, pick(1000) - 100}; down(pick(1025) / 1024.0); break;
      case 1:
      case 2: kit.cursor = {pick(1400) - 100, pick(1000) - 100}; move(pick(1025) / 1024.0); break;
      case 3: up(); break;
      case 4: keyDown(keys[pick(std::size(keys))]); break;
      case 5: keyUp(keys[pick(std::size(keys))]); break;
      // Codes reach 0x10FFF, which takes in control characters, surrogate halves and some
      // characters beyond 16 bits.
      case 6: charInput(uint32_t(rng() % 0x11000)); break;
      case 7: action(ids[pick(std::size(ids))]); break;
      // About one step in 40 draws, so many presses meet hits laid out several events earlier.
      case 8: if (pick(4) == 0) renderUI(); break;
      case 9:
        if (pick(8) == 0) placeView(pick(40) / 8.0, {pick(600) - 100, pick(400)});
        if (pick(40) == 0) newForm();
        break;
    }
    ASSERT_GE(engine.size, 1);
    ASSERT_LE(engine.size, 80);
    ASSERT_GE(engine.tool, 0);
    ASSERT_LT(engine.tool, 25);
    ASSERT_LE(hist.history.size(), 40u);
    ASSERT_LE(form.fields[0].size(), 4u);
    ASSERT_LE(form.fields[1].size(), 4u);
  }
  // The loop may end in the middle of a press, so a release comes before the check.
  up();
  EXPECT_FALSE(held());
}
