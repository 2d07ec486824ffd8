// The main screen's layout: exact pixels of the chrome, panels, boxes,
// status fields and the hits they register.
#include "ui_screen_fixture.h"

using namespace tarn;
using tarn::testing::ScreenTest;

using UiScreenLayout = ScreenTest;

TEST_F(UiScreenLayout, Screenshot) {
  renderUI();
  shot("main");
}

TEST_F(UiScreenLayout, ArtworkHasTheSizesOfTheFrame) {
  const Image& cover = coverArt();
  const Image& cat = mascot();
  EXPECT_EQ(cover.w, 1254);
  EXPECT_EQ(cover.h, 1254);
  EXPECT_EQ(cat.w, 115);
  EXPECT_EQ(cat.h, 116);
  EXPECT_EQ(cover.get(0, 0).A, 0);  // soft transparent corners
  EXPECT_EQ(cover.get(627, 627).A, 255);
  // An enlarged copy of the sprite for a person to look at.
  kit.sw = 115 * 6;
  kit.sh = 116 * 6;
  beginLayout();
  rect(0, 0, kit.sw, kit.sh, white);
  Image big(115 * 6, 116 * 6);
  for (int y = 0; y < big.h; y++)
    for (int x = 0; x < big.w; x++) {
      RGBA c = cat.get(x / 6, y / 6);
      int ia = 255 - c.A;
      big.set(x, y, {uint8_t(c.R + ia), uint8_t(c.G + ia), uint8_t(c.B + ia), 255});
    }
  kit.screen = big;
  shot("mascot");
}
