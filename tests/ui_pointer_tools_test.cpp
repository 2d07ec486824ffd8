// Choosing a tool keeps the width each tool was last used with.
#include "ui_input_fixture.h"

using namespace tarn;

namespace {
using UiPointerTools = tarn::testing::InputTest;
}

// Leaving a tool stores its width and entering one loads its own. Tool 0 gets its 10 back after
// the eraser, and tool 16 erases too but starts at 24, not at the 30 left on tool 6.
TEST_F(UiPointerTools, SelectToolRemembersTheWidthOfEachTool) {
  EXPECT_EQ(engine.size, 4);
  engine.size = 10;
  selectTool(6);
  EXPECT_EQ(engine.size, 26);
  EXPECT_TRUE(engine.erase);
  engine.size = 30;
  selectTool(0);
  EXPECT_EQ(engine.size, 10);
  EXPECT_FALSE(engine.erase);
  selectTool(6);
  EXPECT_EQ(engine.size, 30);
  selectTool(16);
  EXPECT_TRUE(engine.erase);
  EXPECT_EQ(engine.size, 24);
}

TEST_F(UiPointerTools, SelectToolLeavesTheStationeryPenAndTheArmedMode) {
  engine.customPen = true;
  armPick("free");
  selectTool(2);
  EXPECT_FALSE(engine.customPen);
  EXPECT_TRUE(engine.selection.pickMode.empty());
  EXPECT_EQ(engine.tool, 2);
  EXPECT_EQ(engine.size, 28);
}

// Both numbers must be turned away before the tool or its width is touched.
TEST_F(UiPointerTools, AToolOutsideTheTableChangesNothing) {
  selectTool(25);
  selectTool(-1);
  EXPECT_EQ(engine.tool, 0);
  EXPECT_EQ(engine.size, 4);
}
