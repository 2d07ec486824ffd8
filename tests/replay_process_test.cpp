// The process replay: unit by unit to the same pixels as the live page,
// resuming at a position, and ending it from every way out.
#include <gtest/gtest.h>

#include "engine/compose.h"
#include "engine/process_replay.h"
#include "engine_fixture.h"
#include "tools/fill.h"

using namespace tarn;

namespace {

struct ReplayTest : EngineTest {
  // A page with wiggling and plain pen strokes on two layers, a one-sample
  // dot and a bucket fill: every kind of replay unit.
  void drawPage() {
    engine.wig = 3;
    line(10, 10, 80, 60, 14);
    engine.wig = 0;
    engine.layer = 1;
    draw({{40, 70, 1}});
    line(5, 40, 90, 45, 9);
    fill(50, 20);
    engine.layer = 2;
    line(80, 5, 10, 75, 20);
  }
  static Image page(int f = 0) {
    Image im(int(engine.doc.W), int(engine.doc.H));
    render(im, f);
    return im;
  }
};

TEST_F(ReplayTest, UnitsCountSamplesAndWholeStrokes) {
  drawPage();
  int64_t expect = 0;
  for (const Stroke& s : engine.doc.Strokes) expect += kindOf(s) == StrokeKind::pen ? std::max<size_t>(1, s.Points.size()) : 1;
  EXPECT_EQ(replayUnits(engine.doc), expect);
  EXPECT_EQ(engine.doc.Strokes[1].Points.size(), 1u);  // the dot is one unit
}

TEST_F(ReplayTest, LastFrameOfTheReplayEqualsThePageInEveryAnimationFrame) {
  drawPage();
  std::vector<Image> live;
  for (int f = 0; f < kFrames; f++) live.push_back(page(f));
  const auto frames = snapshotFrames();
  // Odd steps, so that strokes end inside a step and across steps; long
  // steps, whose whole strokes are painted together.
  for (int64_t step : {7, 40, 1000000}) {
    beginReplay();
    EXPECT_TRUE(engine.replay);
    EXPECT_NE(page(), live[0]);  // blank page
    while (replayState.pos < int64_t(engine.doc.Strokes.size())) advance(step);
    for (int f = 0; f < kFrames; f++) EXPECT_EQ(page(f), live[size_t(f)]) << "frame " << f << " step " << step;
    finishReplay();
    EXPECT_EQ(snapshotFrames(), frames);
    EXPECT_EQ(engine.message, "Listo");
  }
}

TEST_F(ReplayTest, AdvanceMovesUnitByUnitAndStopsAtTheEnd) {
  drawPage();
  const auto& st = engine.doc.Strokes;
  beginReplay();
  advance(3);
  EXPECT_EQ(replayState.pos, 0);
  EXPECT_EQ(replayState.sub, 3);
  advance(int64_t(st[0].Points.size()) - 3);  // the last sample ends the stroke
  EXPECT_EQ(replayState.pos, 1);
  EXPECT_EQ(replayState.sub, 0);
  advance(1);  // the dot
  EXPECT_EQ(replayState.pos, 2);
  advance(1000000);
  EXPECT_EQ(replayState.pos, int64_t(st.size()));
  EXPECT_EQ(replayState.sub, 0);
  finishReplay();
  finishReplay();  // a second end does nothing
  EXPECT_FALSE(engine.replay);
}

TEST_F(ReplayTest, ResumeKeepsWholeStrokesAndSubPointsAndOneUndoBringsAllBack) {
  drawPage();
  const Doc before = engine.doc;
  const Image whole = page();
  beginReplay();
  advance(int64_t(before.Strokes[0].Points.size()) + 1 + 4);  // two strokes, then 4 samples of the third
  const int64_t pos = replayState.pos, sub = replayState.sub;
  ASSERT_EQ(pos, 2);
  ASSERT_EQ(sub, 4);
  const Image shown = page();
  finishReplay();
  resume(size_t(pos), size_t(sub));
  ASSERT_EQ(engine.doc.Strokes.size(), 3u);
  EXPECT_EQ(engine.doc.Strokes[0], before.Strokes[0]);
  EXPECT_EQ(engine.doc.Strokes[1], before.Strokes[1]);
  EXPECT_EQ(engine.doc.Strokes[2].Points.size(), 4u);
  EXPECT_EQ(page(), shown);  // the page goes on from what the replay showed
  undo();
  EXPECT_EQ(engine.doc, before);
  EXPECT_EQ(page(), whole);
}

TEST_F(ReplayTest, SkippedLayersAndTheOmittedBaseAreLeftOutOnlyWhileReplaying) {
  drawPage();
  engine.doc.Skip[1] = true;
  const Image whole = page();
  beginReplay();
  advance(1000000);
  const Image replayed = page();
  finishReplay();
  EXPECT_NE(replayed, whole);
  engine.doc.Skip[1] = false;
  EXPECT_EQ(page(), whole);
}

TEST_F(ReplayTest, OpeningAPageOrANewOneEndsTheReplayWithNothingLost) {
  drawPage();
  const Doc before = engine.doc;
  syncPage();
  beginReplay();
  advance(5);
  activate(0);  // as a page turn or an open does
  EXPECT_FALSE(engine.replay);
  EXPECT_EQ(engine.doc.Strokes.size(), before.Strokes.size());
  const Image turned = page();
  replayAll();
  EXPECT_EQ(page(), turned);
  beginReplay();
  start(64, 64);
  EXPECT_FALSE(engine.replay);
  for (auto& fs : replayState.backup)
    for (auto& f : fs) EXPECT_FALSE(f);
}

}  // namespace
