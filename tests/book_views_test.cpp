// The book's views as laid out: the shelf's columns and paging, the page
// grid's first page, the browser's cards and the rotation popup.
#include <gtest/gtest.h>

#include "book/browse.h"
#include "engine/engine_state.h"
#include "project/library_list.h"
#include "project/pages.h"
#include "ui/book_ui.h"
#include "ui/new_project.h"
#include "ui/screen_state.h"
#include "ui/studio.h"
#include "ui_app_fixture.h"

using namespace tarn;

namespace {

struct BookViews : UiAppTest {
  void SetUp() override {
    UiAppTest::SetUp();
    screen.intro = false;
    form.open = false;
    start(60, 80);
  }
  void press(int x, int y) {
    mouseDown(x, y);
    mouseUp(x, y);
  }
  // Hits of the frame the size of a card in the fan (besides the catcher and buttons).
  int cardHits() {
    int n = 0;
    for (const Hit& h : kit.hits)
      if (h.R.dy() > 60 && h.R.dx() < kit.sw) n++;
    return n;
  }
};

TEST_F(BookViews, ShelfColumnsFollowTheWindowWidth) {
  EXPECT_EQ(shelfColumns(800), 3);
  EXPECT_EQ(shelfColumns(819), 3);
  EXPECT_EQ(shelfColumns(820), 4);
  EXPECT_EQ(shelfColumns(1300), 6);
  EXPECT_EQ(shelfColumns(3000), 6);
}

TEST_F(BookViews, ShelfPagesByTwoRows) {
  appSize(800, 700);
  for (int i = 0; i < 7; i++) library.recent.push_back(Item{"/b" + std::to_string(i) + ".tarn", "b", 1, {}});
  action("shelf");
  appPaint();
  EXPECT_EQ(cardHits(), 6);
  const int y = 700 - 31 + 10;
  press(400 + 142 + 20, y);  // ">>"
  EXPECT_EQ(browse.selected, 6);
  appPaint();
  EXPECT_EQ(cardHits(), 1);
  press(400 + 142 + 20, y);  // no entries beyond
  EXPECT_EQ(browse.selected, 6);
  press(400 - 224 + 20, y);  // "<<"
  EXPECT_EQ(browse.selected, 0);
}

TEST_F(BookViews, ThePageGridOpensOnTheGroupOfEightHoldingThePage) {
  for (int i = 0; i < 19; i++) action("nextpage");
  turnTo(12);
  action("index");
  EXPECT_EQ(kit.popup, "index");
  EXPECT_EQ(browse.indexStart, 8);
  appPaint();
  // Pressing the tile of page 16 (the last of the group) turns to it.
  const int x = 1180 / 2 - 306, y = 790 / 2 - 211;
  press(x + 12 + 147 * 3 + 70, y + 32 + 151 + 70);
  EXPECT_TRUE(kit.popup.empty());
  EXPECT_EQ(book.page, 15);
}

TEST_F(BookViews, TheBrowserOnTheFirstOfThreePagesShowsTheCoverAndTwoPages) {
  action("nextpage");
  action("nextpage");
  turnTo(0);
  action("fan");
  appPaint();
  EXPECT_EQ(cardHits(), 4);  // the cover, the first page in front, pages 2 and 3
  // The cover card lies to the left of the focused one.
  const Hit* cover = nullptr;
  for (const Hit& h : kit.hits)
    if (h.R.dy() > 60 && h.R.dx() < kit.sw && (!cover || h.R.x0 < cover->R.x0)) cover = &h;
  ASSERT_TRUE(cover);
  EXPECT_LT(cover->R.x1, 1180 / 2);
  cover->F();
  EXPECT_EQ(browse.focusPage, -1);
  EXPECT_EQ(kit.popup, "fan");
}

TEST_F(BookViews, TheRotationPopupResetsAndCloses) {
  screen.rotation = 1;
  screen.angle = 30;
  action("rotate");
  appPaint();
  const int x = 1180 / 2 - 180, y = 790 - 144 - 49;
  press(x + 12 + 50, y + 62 + 10);  // "Restablecer"
  EXPECT_EQ(screen.rotation, 0);
  EXPECT_EQ(screen.angle, 0);
  EXPECT_EQ(kit.popup, "rotate");
  appPaint();
  press(x + 360 - 101 + 40, y + 62 + 10);  // "Listo"
  EXPECT_TRUE(kit.popup.empty());
}

}  // namespace
