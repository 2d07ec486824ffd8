// Starting the program puts every module in its start-up state, whatever an
// earlier run in the same process left: tests run one after another in one
// process as well as one by one.
#include "project/library_list.h"
#include "tools/fill.h"
#include "tools/layers.h"
#include "tools/selection.h"
#include "engine/warp.h"
#include "ui/menus.h"
#include "ui/screen_state.h"
#include "ui/new_project.h"
#include "ui/studio.h"
#include "ui/ui_state.h"
#include "ui_app_fixture.h"

using namespace tarn;

namespace {

using UiAppStart = UiAppTest;

TEST_F(UiAppStart, NothingOfAnEarlierRunIsLeftOpen) {
  edit(std::string(60, 'W'), "Nota de la hoja", [](const std::string&) {});
  fillSettings.tol = 99;
  fillSettings.pattern = 2;
  overlays.grid = true;
  overlays.gridSize = 8;
  layerList.scroll = 7;
  warping.preview = true;
  library.recent.push_back(Item{"/a/b.tarn", "b", 1, {}});
  menus.process.speed = 4;

  startApp();
  EXPECT_FALSE(menus.prompt.submit);
  EXPECT_TRUE(menus.prompt.entry.empty());
  EXPECT_EQ(fillSettings.tol, FillSettings{}.tol);
  EXPECT_EQ(fillSettings.pattern, 0);
  EXPECT_FALSE(overlays.grid);
  EXPECT_EQ(overlays.gridSize, 64);
  EXPECT_EQ(layerList.scroll, 0);
  EXPECT_FALSE(warping.preview);
  EXPECT_TRUE(library.recent.empty());
  EXPECT_EQ(menus.process.speed, 1);
}

// As a person meets it after a prompt was left open: the stationery's
// "save a copy" asks for the brush's name.
TEST_F(UiAppStart, ThePromptOfAnEarlierRunDoesNotCoverTheStationery) {
  edit("", "hotkeys", [](const std::string&) {});
  startApp();
  screen.intro = false;
  form.open = false;
  action("station");
  appPaint();
  int x = (kit.sw - 704) / 2 + 12, y = (kit.sh - 503) / 2 + 32;
  mouseDown(x + 520, y + 285);
  mouseUp(x + 520, y + 285);
  EXPECT_EQ(kit.popup, "Nombre del pincel");
}

}  // namespace
