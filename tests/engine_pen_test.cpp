/*
 * Draws strokes through the pointer calls or feeds samples straight to a Pen, then looks at the
 * recorded points and at the pixels of the frame images. Settings on the shared engine must be in
 * place before a stroke begins, and the fixture resets them for each test. The last test ties both
 * sides together: redrawing the recorded strokes has to give the same pixels as the live drawing.
 */
#include <cmath>

#include "engine/dab.h"
#include "engine/noise.h"
#include "engine/pen.h"
#include "engine_fixture.h"

using namespace tarn;

using EnginePen = EngineTest;

TEST_F(EnginePen, SingleClickIsOneDabPerFrameAtTheWobbledPoint) {
  engine.wig = 5;
  engine.rough = 3;
  engine.size = 1;
  draw({{{30.5, 20.5, 1}}});
  const Stroke& s = engine.doc.Strokes[0];
  ASSERT_EQ(s.Points.size(), 1u);
  for (int f = 0; f < 4; f++) {
    ASSERT_TRUE(engine.layers[2][f]) << f;
    // Expected dab: the wobble offsets at path length 0.
    int64_t k0 = 971 * s.Seed, k1 = 26377 + 971 * s.Seed;
    // The part scaled by 5 is seeded with 1543 * f and so differs between frames; the part scaled
    // by 3 uses k alone and shifts all four alike.
    auto off = [&](int64_t k) {
      return 5 * (0.8 * wave(k + 1543 * f + 412, 0) + 0.2 * wave(k + 1543 * f + 139, 0)) + 3 * 0.44 * wave(k, 0);
    };
    Image expect(96, 80);
    dot(expect, s, 30.5 + off(k0), 20.5 + off(k1), s.Points[0].V);
    EXPECT_EQ(*engine.layers[2][f], expect) << "frame " << f;
  }
}

TEST_F(EnginePen, SubStepsFollowPathLength) {
  Stroke s;
  s.Size = 2;
  s.Layer = 0;
  Pen t;
  add(t, s, {10, 10, 1});
  EXPECT_EQ(t.dist, 0);
  add(t, s, {27, 10, 1});
  EXPECT_DOUBLE_EQ(t.dist, 17);
  // Nib strokes place one dab per due step: spacing 200 % of size 80 is 160 px.
  start(600, 40);
  Stroke n;
  n.Size = 80;
  n.Layer = 0;
  n.Ink = {0, 0, 0, 255};
  n.Mode = 2;
  n.Nib = Nib{.Width = 80, .Flow = 100, .Spacing = 200, .Flat = 100, .Mid = 50};
  n.Nib->PressureWidth = 100;
  // Pressure 0.0125 shrinks the tip to half a pixel so each dab marks one spot.
  Pen u;
  // Samples come every 5 px, far closer than the dab step, so the distance still to go must carry
  // over from one sample to the next.
  for (int x = 0; x <= 500; x += 5) add(u, n, {double(x) + 0.5, 20.5, 0.0});
  std::vector<int> cols;
  for (int x = 0; x < 600; x++)
    if (engine.layers[0][0]->get(x, 20).A) cols.push_back(x);
  // With fewer than two marks the loop below would compare nothing and pass.
  ASSERT_GE(cols.size(), 2u);
  // With pressure 0, max(0.3, v) keeps the step at 80 * 200 / 100 * 0.3 = 48 px.
  for (size_t i = 1; i < cols.size(); i++) EXPECT_NEAR(cols[i] - cols[i - 1], 48, 1);
}

TEST_F(EnginePen, PressureCurve) {
  engine.minP = 0;
  engine.sensitivity = 200;
  EXPECT_DOUBLE_EQ(pressureCurve(0.25), 0.5);
  engine.sensitivity = 100;
  engine.minP = 12;
  // The minimum is a percentage: 12 lifts a pressure of 0 to 0.12.
  EXPECT_DOUBLE_EQ(pressureCurve(0), 0.12);
  engine.press = false;
  EXPECT_DOUBLE_EQ(pressureCurve(0.1), 1.0);
}

TEST_F(EnginePen, RepeatedSampleAddsNothing) {
  beginStroke(10, 10, 0.5);
  addSample(20, 10, 0.5);
  auto before = *engine.layers[2][0];
  addSample(20, 10, 0.5);
  endStroke();
  EXPECT_EQ(engine.doc.Strokes[0].Points.size(), 2u);
  EXPECT_EQ(*engine.layers[2][0], before);
}

TEST_F(EnginePen, WiggleMakesFourDifferentFrames) {
  engine.layer = 1;
  line(10, 10, 80, 60);  // still drawing first
  ASSERT_TRUE(engine.layers[1][0]);
  // A still stroke fills frame 0 only; the other slots stay null until a wiggling stroke needs
  // them.
  EXPECT_FALSE(engine.layers[1][1]);
  Image still = *engine.layers[1][0];
  engine.wig = 6;
  line(10, 60, 80, 10);
  for (int f = 1; f < 4; f++) {
    ASSERT_TRUE(engine.layers[1][f]);
    EXPECT_NE(*engine.layers[1][f], *engine.layers[1][0]);
  }
  // The copies were made from the still drawing before the new stroke.
  EXPECT_EQ(engine.layers[1][2]->get(12, 12), engine.layers[1][0]->get(12, 12));
  // Pixel (12, 12) lies by the start of the first line and far from the second, which is near y =
  // 59 there, so it shows the old drawing alone.
  EXPECT_EQ(still.get(12, 12), engine.layers[1][0]->get(12, 12));
}

TEST_F(EnginePen, StraightLineKeepsTwoPoints) {
  engine.tool = 9;
  engine.size = 3;
  draw({{{10, 10, 1}}, {{40, 40, 1}}, {{70, 10, 1}}});
  const Stroke& s = engine.doc.Strokes[0];
  ASSERT_EQ(s.Points.size(), 2u);
  EXPECT_EQ(s.Points[1].X, 70);
  // The middle sample was only passed through, so no trace of it may remain in the picture.
  EXPECT_EQ(engine.layers[2][0]->get(40, 40).A, 0);
  EXPECT_GT(engine.layers[2][0]->get(40, 10).A, 0);
}

TEST_F(EnginePen, StabiliserPullsTowardThePreviousSample) {
  engine.smooth = 50;
  draw({{{10, 10, 1}}, {{30, 10, 1}}});
  EXPECT_DOUBLE_EQ(engine.doc.Strokes[0].Points[1].X, 20);
  engine.adaptive = true;
  draw({{{10, 30, 1}}, {{26, 30, 1}}});
  // Half the usual pull here: 26 - 16 * 0.25 = 22.
  EXPECT_DOUBLE_EQ(engine.doc.Strokes[1].Points[1].X, 26 + (10 - 26) * (0.5 / 2));
}

TEST_F(EnginePen, ReplayEqualsLiveDrawingForEveryTool) {
  start(120, 100);
  for (int tool : {0, 1, 2, 3, 4, 5, 6, 10, 11, 12, 13, 14, 15, 16, 17, 18}) {
    engine.tool = tool;
    engine.erase = tool == 6 || tool == 16;
    engine.size = 3 + tool % 9;
    engine.wig = tool % 4;
    engine.rough = tool % 3;
    engine.mode = tool % 3;
    engine.layer = tool % 3;
    line(5 + tool * 6, 5, 110 - tool * 3, 95, 9);
  }
  engine.customPen = true;
  engine.nib = Nib{.Style = 1, .Width = 9, .Flow = 80, .Grain = 30, .Spacing = 15, .Rotation = 30, .Flat = 40,
                   .Velocity = 50, .Tilt = 20, .PressureWidth = 60, .PressureFlow = 40, .Tooth = 50, .Mid = 40};
  engine.tiltNow = 30;
  engine.axis = true;
  line(10, 50, 100, 55, 20);
  // The images are copied by value, so the replay cannot change what it is compared with.
  auto live = snapshotFrames();
  replayAll();
  EXPECT_TRUE(live == snapshotFrames());
}
