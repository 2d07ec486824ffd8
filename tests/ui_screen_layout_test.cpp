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
