/*
 * Strokes drawn through the fixture's helpers are undone, redone, rehearsed, cut and reopened
 * here. Past states sit in hist.history and undone ones in hist.future, and the tests compare both
 * stacks with the page and with copies of its frames. Stroke lists are shared between snapshots
 * and the live page, so order matters: a copy must be taken before the edit it is meant to be
 * compared with.
 */
#include "engine_fixture.h"

using namespace tarn;

using ProjectHistory = EngineTest;

// The first snapshot, the one with no strokes, falls off when the 41st stroke is drawn. Undo
// therefore stops at one stroke, and the five surplus calls must add nothing to hist.future.
TEST_F(ProjectHistory, FortyOneStrokesLeaveFortyUndoSteps) {
  for (int i = 0; i < 41; i++) line(5, 2 + i, 90, 2 + i, 2);
  EXPECT_EQ(hist.history.size(), 40u);
  for (int i = 0; i < 45; i++) undo();
  EXPECT_EQ(engine.doc.Strokes.size(), 1u);
  EXPECT_EQ(hist.future.size(), 40u);
}

TEST_F(ProjectHistory, UndoRedoRestoreThePixels) {
  line(5, 5, 90, 70);
  auto one = snapshotFrames();
  line(5, 70, 90, 5);
  auto two = snapshotFrames();
  undo();
  EXPECT_EQ(engine.doc.Strokes.size(), 1u);
  EXPECT_TRUE(snapshotFrames() == one);
  redo();
  EXPECT_TRUE(snapshotFrames() == two);
  EXPECT_TRUE(hist.future.empty());
}

TEST_F(ProjectHistory, UndoWithNothingClearsOnlyTheSelection) {
  engine.selection.sel = std::make_shared<Mask>(96, 80);
  Doc before = engine.doc;
  uint64_t rev = engine.revision;
  undo();
  EXPECT_FALSE(engine.selection.sel);
  EXPECT_TRUE(engine.doc == before);
  EXPECT_GT(engine.revision, rev);
}

TEST_F(ProjectHistory, SnapshotsShareStrokesAndAreNeverOverwritten) {
  line(5, 5, 90, 5);
  line(5, 20, 90, 20);
  // Every snapshot holds the page's own list, shorter.
  ASSERT_EQ(hist.history.size(), 2u);
  // This snapshot predates the second stroke, so it counts one stroke while pointing at the
  // two-stroke list.
  EXPECT_TRUE(hist.history[1].D.Strokes.sameList(engine.doc.Strokes));
  undo();
  State undone = hist.future.back();  // shares the list holding the undone stroke
  // The odd size marks the new stroke, so an append that reused the undone stroke's slot would
  // show up as 30 in the kept snapshot.
  engine.size = 30;
  line(5, 60, 90, 60);
  EXPECT_TRUE(hist.future.empty());
  ASSERT_EQ(engine.doc.Strokes.size(), 2u);
  EXPECT_EQ(engine.doc.Strokes[1].Size, 30);
  // The new stroke went to new storage: the undone one is intact.
  ASSERT_EQ(undone.D.Strokes.size(), 2u);
  EXPECT_EQ(undone.D.Strokes[1].Size, engine.doc.Strokes[0].Size);
  EXPECT_EQ(undone.D.Strokes[1].Points[0].Y, 20);
}

TEST_F(ProjectHistory, UndoTailSurvivesReopening) {
  for (int i = 0; i < 50; i++) line(5, 1 + i, 90, 1 + i, 2);
  // Only 40 snapshots exist, so the tail counts the 40 they cover.
  EXPECT_EQ(undoTail(), 40);
  syncPage();
  EXPECT_EQ(book.pages[0].UndoTail, 40);
  // A page saved with a longer tail reopens with at most 40 single-stroke undos.
  Doc stored = book.pages[0];
  stored.UndoTail = 50;
  book.pages = Slice<Doc>({stored});
  activate(0);
  EXPECT_EQ(hist.history.size(), 40u);
  auto all = snapshotFrames();
  undo();
  EXPECT_EQ(engine.doc.Strokes.size(), 49u);
  // Undoing also moves the active layer to that of the removed stroke, here index 49.
  EXPECT_EQ(engine.layer, stored.Strokes[49].Layer);
  redo();
  EXPECT_TRUE(snapshotFrames() == all);
  EXPECT_EQ(undoTail(), 40);
}

TEST_F(ProjectHistory, LayerChangeEndsTheTail) {
  line(5, 5, 90, 5);
  line(5, 9, 90, 9);
  EXPECT_EQ(undoTail(), 2);
  checkpoint();
  engine.doc.Count = 4;
  // The newest step is a layer change, so the count stops at once, although two single-stroke
  // steps lie beneath it.
  EXPECT_EQ(undoTail(), 0);
}

TEST_F(ProjectHistory, DiscardReturnsToTheTrialPoint) {
  line(5, 5, 90, 70);
  auto frames = snapshotFrames();
  Doc at = engine.doc;
  trial();
  EXPECT_TRUE(hist.trial);
  line(5, 70, 90, 5);
  line(40, 0, 40, 79);
  engine.layer = 0;
  discard();
  EXPECT_FALSE(hist.trial);
  EXPECT_TRUE(engine.doc == at);
  EXPECT_EQ(engine.layer, 2);
  EXPECT_TRUE(snapshotFrames() == frames);
  // The stroke drawn before trial() has lost its undo step too.
  EXPECT_TRUE(hist.history.empty());
  EXPECT_TRUE(hist.future.empty());
  // Outside rehearsal it does nothing; a second "trial" keeps the edits.
  discard();
  EXPECT_TRUE(engine.doc == at);
  trial();
  line(5, 40, 90, 40);
  trial();
  EXPECT_FALSE(hist.trial);
  EXPECT_EQ(engine.doc.Strokes.size(), 2u);
}

TEST_F(ProjectHistory, ResumeCutsTheDrawing) {
  for (int i = 0; i < 6; i++) line(5, 5 + 10 * i, 90, 5 + 10 * i, 12);
  auto full = snapshotFrames();
  // Strokes 0 to 2 stay whole, stroke 3 keeps its first 5 points, and strokes 4 and 5 go. It all
  // counts as one undo step.
  resume(3, 5);
  ASSERT_EQ(engine.doc.Strokes.size(), 4u);
  EXPECT_EQ(engine.doc.Strokes[3].Points.size(), 5u);
  EXPECT_EQ(engine.message, "Retomado / Ctrl+Z para volver");
  undo();
  EXPECT_EQ(engine.doc.Strokes.size(), 6u);
  EXPECT_TRUE(snapshotFrames() == full);
}
