/*
 * Checks when a page may be repainted in part and that such a repaint equals a full render.
 * allowPatch puts the shared engine into a state where patchAllowed returns true; one test then
 * breaks a single condition at a time, and the other compares renderPatch with a full render of
 * varied layer stacks, pixel by pixel. SetUp resets the engine and so must come before allowPatch,
 * never after it.
 */
#include <gtest/gtest.h>

#include <functional>

#include "compose_fixture.h"

using namespace tarn;

using ComposePatch = ComposeTest;

namespace {
void allowPatch() {
  engine.lean = true;
  engine.stroke = true;
  engine.axis = false;
  engine.tool = 0;
}
}  // namespace

TEST_F(ComposePatch, ConditionsForThePartialPath) {
  allowPatch();
  EXPECT_TRUE(patchAllowed());
  const std::function<void()> breaks[] = {
      [] { engine.lean = false; },
      [] { engine.stroke = false; },
      [] { engine.axis = true; },
      [] { engine.tool = 9; },
      [] { engine.replay = true; },
      [] { engine.transparent = true; },
      [] { engine.doc.Fx = 3; },
      [] { engine.doc.ExtraFx = 8; },
      [] { engine.base = solid({}); },
      [] { engine.doc.Place[2] = {1, 0, 0}; },
      [] { engine.doc.Place[0] = {0, 0, 50}; },
      [] { engine.doc.Clip[1] = true; },
      [] { engine.doc.Mix[0] = 1; },
      [] { engine.doc.Opacity[2] = 99; },
      [] { engine.doc.Blink[1] = true; },
      [] { engine.doc.Mask[0] = Bytes::of(std::string_view("m")); },
  };
  int i = 0;
  for (auto& b : breaks) {
    b();
    EXPECT_FALSE(patchAllowed()) << "condition " << i++;
    // Undoes the single change just made, so that each condition is shown to block the patch on
    // its own.
    SetUp();
    allowPatch();
  }
  // Settings of slots outside the stack and of hidden layers' looks do not matter.
  engine.doc.Mix[7] = 3;
  engine.doc.Hidden[1] = true;
  engine.doc.Still[1] = true;
  engine.doc.PaperType = 4;
  // Scale 100 without an offset gives the same box as scale 0, so this still counts as unplaced,
  // unlike scale 50 above.
  engine.doc.Place[2] = {0, 0, 100};
  EXPECT_TRUE(patchAllowed());
}

TEST_F(ComposePatch, PatchEqualsRenderInsideTheRectangle) {
  uint32_t seed = 1;
  for (int trial = 0; trial < 24; trial++) {
    SetUp();
    allowPatch();
    Doc& d = engine.doc;
    d.Count = 2 + trial % 4;
    d.PaperType = trial % 5;
    for (int i = 0; i < d.Count; i++) {
      // 7 and 11 share no factor, so the at most five slots of a trial are distinct; trial 0 gives
      // 0, 7, 3, 10, 6.
      int l = (i * 7 + trial) % 11;
      d.Order[i] = l;
      for (int f = 0; f < 4; f++)
        if (f == 0 || (trial + f + i) % 3 == 0) put(l, randomImage(seed++), f);
      d.Hidden[l] = (trial + i) % 5 == 0;
      d.Still[l] = (trial + i) % 4 == 1;
    }
    ASSERT_TRUE(patchAllowed());
    int f = trial % 4;
    Image full = rendered(f);
    // The left and top edges run from -4 to 15 and the right edge can pass 32, so the patch also
    // has to clip.
    IRect r{int(seed % 20) - 4, int(seed * 7 % 20) - 4, int(seed % 20) + 6 + trial, int(seed * 3 % 17) + 10};
    // Noise as the starting content shows up both a pixel missed inside the rectangle and one
    // written outside it.
    Image part = *randomImage(seed++);
    Image before = part;
    renderPatch(part, r, f);
    for (int y = 0; y < 32; y++)
      for (int x = 0; x < 32; x++) {
        bool in = x >= r.x0 && x < r.x1 && y >= r.y0 && y < r.y1;
        ASSERT_EQ(part.get(x, y), in ? full.get(x, y) : before.get(x, y)) << trial << " " << x << "," << y;
      }
  }
}
