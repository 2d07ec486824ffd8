// Closing the window: the discard question for unsaved changes, where only
// Yes closes, and a close request while a dialog is open.
#include "project/capture.h"
#include "ui/commands.h"
#include "ui/new_project.h"
#include "ui/screen_state.h"
#include "ui/studio.h"
#include "ui_app_fixture.h"

using namespace tarn;

TEST_F(UiAppTest, CleanProjectClosesWithoutAQuestion) {
  engine.dirty = false;
  EXPECT_TRUE(appClose());
  EXPECT_TRUE(boxes.empty());
  EXPECT_FALSE(app.modal);
}

TEST_F(UiAppTest, UnsavedChangesAskAndOnlyYesCloses) {
  engine.dirty = true;
  struct Case { int answer; bool closes; };
  for (Case c : {Case{kAnswerNo, false}, Case{kAnswerOk, false}, Case{kAnswerYes, true}}) {
    boxes.clear();
    answers = {c.answer};
    EXPECT_EQ(appClose(), c.closes) << c.answer;
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].first, "¿Descartar los cambios sin guardar?");
    EXPECT_EQ(boxes[0].second, kAskYesNo);
    EXPECT_FALSE(app.modal);
  }
  EXPECT_TRUE(engine.dirty);  // a refused close changes nothing
}

TEST_F(UiAppTest, QuestionHoldsModalAndACloseDuringADialogIsIgnored) {
  engine.dirty = true;
  bool modalDuringQuestion = false;
  host.ask = [&](const std::string&, int) {
    modalDuringQuestion = app.modal;
    EXPECT_FALSE(appClose());  // a second close from inside the box's own loop
    return kAnswerYes;
  };
  EXPECT_TRUE(appClose());
  EXPECT_TRUE(modalDuringQuestion);
}

// A refused close changes nothing: a running process replay goes on, and
// the page shows what it showed.
TEST_F(UiAppTest, ARefusedCloseLeavesTheReplayRunning) {
  engine.dirty = true;
  screen.intro = false;
  form.open = false;
  for (int i = 0; i < 3; i++) {
    beginStroke(100 + 10 * i, 100, 1);
    addSample(300, 200 + 10 * i, 1);
    endStroke();
  }
  action("play");
  ASSERT_TRUE(engine.replay);
  advance(200);
  answers = {kAnswerNo};
  EXPECT_FALSE(appClose());
  EXPECT_TRUE(engine.replay);
  answers = {kAnswerYes};
  EXPECT_TRUE(appClose());
  EXPECT_FALSE(engine.replay);  // stopped once the close is accepted
}
