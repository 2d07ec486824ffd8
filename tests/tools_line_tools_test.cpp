// The line tools on recorded strokes: crossings, the stroke eraser, cut at
// crossings, connected ink, the colour replacer, the flat lasso and repair.
#include "tools_fixture.h"

#include <random>

#include "project/history.h"
#include "tools/line_tools.h"

using namespace tarn;

namespace {

struct LineTools : ToolsTest {
  void SetUp() override {
    ToolsTest::SetUp();
    start(120, 100);
    engine.layer = 2;
  }
  Doc& d() { return engine.doc; }
  // A straight pen stroke of n + 1 points from (x0, y0) to (x1, y1).
  static Stroke straight(double x0, double y0, double x1, double y1, int n = 10, int64_t layer = 2) {
    std::vector<P> pts;
    for (int i = 0; i <= n; i++) pts.push_back({x0 + (x1 - x0) * i / n, y0 + (y1 - y0) * i / n, 1});
    Stroke s;
    s.Layer = layer;
    s.Size = 3;
    s.Ink = engine.colors[0];
    s.Seed = int64_t(engine.doc.Strokes.size()) + 1;
    s.Points = Slice<P>(std::move(pts));
    return s;
  }
  static void add(Stroke s) {
    engine.doc.Strokes.push_back(s);
    paint(s);
  }
  // A drawn gesture of a tool through the points, released as the pointer does.
  static void gesture(int tool, std::initializer_list<std::array<double, 2>> pts) {
    engine.tool = tool;
    bool first = true;
    for (auto& p : pts) {
      if (first) beginStroke(p[0], p[1], 1);
      else addSample(p[0], p[1], 1);
      first = false;
    }
    endStroke();
    lineRelease();
  }
  // A press of a line tool at (x, y): the checkpoints it took.
  static size_t press(int tool, double x, double y) {
    engine.tool = tool;
    size_t cps = 0;
    cps = checkpointsOf([&] { EXPECT_TRUE(special(x, y)); });
    return cps;
  }
};

// Every segment pair, as the pruned search must agree with.
std::vector<double> everyPair(const Slice<P>& s, const Slice<P>& t) {
  std::vector<double> out;
  for (size_t i = 1; i < s.size(); i++)
    for (size_t j = 1; j < t.size(); j++)
      if (auto f = crossing(s[i - 1], s[i], t[j - 1], t[j])) out.push_back(double(i - 1) + *f);
  return out;
}

}  // namespace

TEST(LineCrossings, SegmentsMeetWithTheirEndsIncluded) {
  struct Case {
    P a, b, c, d;
    std::optional<double> t;
  } cases[] = {
      {{0, 0}, {10, 0}, {5, -5}, {5, 5}, 0.5},     // a plain cross
      {{0, 0}, {10, 0}, {10, -5}, {10, 5}, 1.0},   // at the end of a->b
      {{0, 0}, {10, 0}, {4, 0}, {4, 8}, 0.4},      // c touches a->b
      {{0, 0}, {10, 0}, {0, 3}, {10, 3}, {}},      // parallel
      {{0, 0}, {10, 0}, {2, 0}, {6, 0}, {}},       // collinear counts as parallel
      {{0, 0}, {10, 0}, {12, -5}, {12, 5}, {}},    // beyond the end
      {{0, 0}, {10, 10}, {0, 10}, {10, 0}, 0.5},
  };
  for (const Case& c : cases) {
    auto got = crossing(c.a, c.b, c.c, c.d);
    ASSERT_EQ(got.has_value(), c.t.has_value()) << c.c.X << "," << c.c.Y;
    if (got) EXPECT_DOUBLE_EQ(*got, *c.t);
  }
}

TEST(LineCrossings, PrunedSearchGivesEveryCrossingInLoopOrder) {
  std::mt19937 rng(7);
  auto walk = [&](int n, double step, double x, double y) {
    std::vector<P> pts;
    std::uniform_real_distribution<double> turn(-step, step);
    for (int i = 0; i < n; i++) {
      pts.push_back({x, y, 1});
      x += turn(rng);
      y += turn(rng);
    }
    return Slice<P>(std::move(pts));
  };
  // Random scribbles, a stroke of long zigzags, grid-aligned lines sharing
  // points, a single segment and a degenerate stroke.
  std::vector<Slice<P>> strokes = {walk(400, 6, 50, 50), walk(300, 9, 60, 40), walk(50, 80, 50, 50),
                                   Slice<P>({{0, 0, 1}, {100, 100, 1}}), Slice<P>({{5, 5, 1}, {5, 5, 1}, {5, 5, 1}})};
  std::vector<P> grid;
  for (int i = 0; i <= 20; i++) grid.push_back({double(i * 5), double(i % 2 ? 100 : 0), 1});
  strokes.push_back(Slice<P>(grid));
  std::vector<P> across;
  for (int i = 0; i <= 20; i++) across.push_back({double(i % 2 ? 100 : 0), double(i * 5), 1});
  strokes.push_back(Slice<P>(across));
  size_t total = 0;
  for (const auto& s : strokes)
    for (const auto& t : strokes) {
      const std::vector<double> want = everyPair(s, t);
      EXPECT_EQ(ix(s, t), want);
      total += want.size();
    }
  EXPECT_GT(total, 1000u);
  EXPECT_TRUE(ix(Slice<P>({{1, 1, 1}}), strokes[0]).empty());
  EXPECT_TRUE(ix(strokes[0], Slice<P>()).empty());
}

TEST_F(LineTools, StrokeEraserRemovesTheLastStrokeUnderThePress) {
  add(straight(10, 50, 110, 50));                 // 0
  add(straight(10, 52, 110, 52));                 // 1: on top, also under the press
  add(straight(10, 50, 110, 50, 10, 1));          // 2: another layer
  Stroke rubber = straight(10, 50, 110, 50);      // 3: an eraser stroke
  rubber.Erase = true;
  add(rubber);
  engine.size = 4;
  EXPECT_EQ(press(19, 60, 51), 1u);
  ASSERT_EQ(d().Strokes.size(), 3u);
  EXPECT_EQ(d().Strokes[0].Points[0].Y, 50);
  EXPECT_EQ(d().Strokes[1].Layer, 1);
  EXPECT_TRUE(d().Strokes[2].Erase);
  expectReplayed();
  EXPECT_EQ(press(19, 60, 90), 0u);  // nothing there: nothing changes
  EXPECT_EQ(d().Strokes.size(), 3u);
}

TEST_F(LineTools, LineToolsOnALayerWithoutLinesSayWhatTheyNeed) {
  add(straight(10, 50, 110, 50, 10, 1));
  for (int tool : {19, 22, 24}) {
    engine.message.clear();
    EXPECT_EQ(press(tool, 60, 50), 0u) << tool;
    EXPECT_EQ(engine.message, "Elige una capa visible con tinta") << tool;
  }
  engine.tool = 3;
  EXPECT_FALSE(special(60, 50));
}

TEST_F(LineTools, TrimCutsBackToTheNearestCrossings) {
  add(straight(0, 50, 100, 50));   // 0: the stroke pressed
  add(straight(30, 0, 30, 100));   // crossings at x 30 and 70
  add(straight(70, 0, 70, 100));
  // Between two crossings: the middle goes, two strokes stay in its place.
  EXPECT_EQ(press(22, 50, 50), 1u);
  ASSERT_EQ(d().Strokes.size(), 4u);
  const Slice<P>& left = d().Strokes[0].Points;
  const Slice<P>& right = d().Strokes[1].Points;
  ASSERT_EQ(left.size(), 4u);  // points 0, 10, 20 and the crossing
  EXPECT_DOUBLE_EQ(left.back().X, 30);
  EXPECT_DOUBLE_EQ(right[0].X, 70);
  EXPECT_DOUBLE_EQ(right.back().X, 100);
  EXPECT_EQ(right.size(), 4u);
  EXPECT_EQ(d().Strokes[0].Seed, d().Strokes[1].Seed);
  expectReplayed();
  // The pieces now end on crossings, which do not count at a stroke's start.
  engine.message.clear();
  EXPECT_EQ(press(22, 90, 50), 0u);
  EXPECT_EQ(engine.message, "No hay cruces en esa línea");
  undo();
  EXPECT_EQ(d().Strokes.size(), 3u);
  // Past the last crossing: from the crossing to the end.
  EXPECT_EQ(press(22, 90, 50), 1u);
  ASSERT_EQ(d().Strokes.size(), 3u);
  EXPECT_EQ(d().Strokes[0].Points.back().X, 70);
  EXPECT_EQ(d().Strokes[0].Points.size(), 8u);  // points 0..6 and the crossing
  expectReplayed();
}

TEST_F(LineTools, TrimWithoutCrossingsReportsAndKeepsEverything) {
  add(straight(0, 50, 100, 50));
  add(straight(0, 50, 0, 100));    // meets only the stroke's very start
  add(straight(50, 0, 50, 100, 10, 1));  // another layer
  engine.message.clear();
  EXPECT_EQ(press(22, 50, 50), 0u);
  EXPECT_EQ(engine.message, "No hay cruces en esa línea");
  EXPECT_EQ(d().Strokes.size(), 3u);
}

TEST_F(LineTools, ConnectedInkFollowsCrossingsOnTheLayer) {
  add(straight(0, 10, 100, 10));    // 0 pressed
  add(straight(20, 0, 20, 50));     // 1 crosses 0
  add(straight(0, 40, 100, 40));    // 2 crosses 1
  add(straight(0, 80, 100, 80));    // 3 alone
  add(straight(50, 0, 50, 100, 10, 1));  // 4 other layer
  engine.ink = 2;
  EXPECT_EQ(press(24, 60, 10), 1u);
  EXPECT_EQ(engine.message, "3 líneas recoloreadas");
  for (size_t k : {0, 1, 2}) EXPECT_EQ(d().Strokes[k].Ink, engine.colors[2]) << k;
  EXPECT_EQ(d().Strokes[3].Ink, engine.colors[0]);
  EXPECT_EQ(d().Strokes[4].Ink, engine.colors[0]);
  expectReplayed();
  EXPECT_EQ(press(24, 60, 80), 1u);
  EXPECT_EQ(engine.message, "1 línea recoloreada");
}

TEST_F(LineTools, ReplaceReinksEveryStrokeOfThePickedColourOnEveryLayer) {
  const RGBA blue = engine.colors[2];
  Stroke a = straight(10, 20, 110, 20, 10, 1), b = straight(10, 60, 110, 60), c = straight(10, 80, 110, 80);
  a.Ink = b.Ink = blue;
  a.Size = b.Size = 8;
  Stroke rubber = straight(10, 60, 20, 60);
  rubber.Ink = blue;
  rubber.Erase = true;
  for (const Stroke& s : {a, b, c, rubber}) add(s);
  engine.ink = 4;
  const RGBA picked = page().get(60, 60);
  ASSERT_EQ(picked, blue);
  EXPECT_EQ(press(21, 60, 60), 1u);
  EXPECT_EQ(d().Strokes[0].Ink, engine.colors[4]);
  EXPECT_EQ(d().Strokes[1].Ink, engine.colors[4]);
  EXPECT_EQ(d().Strokes[2].Ink, engine.colors[0]);
  EXPECT_EQ(d().Strokes[3].Ink, blue);
  expectReplayed();
  // Paper matches no stroke: nothing changes.
  EXPECT_EQ(press(21, 60, 5), 0u);
}

TEST_F(LineTools, FlatLassoFillsByTheEvenOddRule) {
  // A figure eight: two loops crossing at (60, 50).
  gesture(20, {{20, 20}, {100, 80}, {100, 20}, {20, 80}, {20, 21}});
  const Stroke& s = d().Strokes.back();
  EXPECT_TRUE(s.Points.empty());
  ASSERT_FALSE(s.Runs.empty());
  EXPECT_EQ(engine.message, "Listo");
  expectReplayed();
  const Image im = page();
  const RGBA ink = engine.colors[0];
  EXPECT_EQ(im.get(30, 50), ink);   // left loop
  EXPECT_EQ(im.get(90, 50), ink);   // right loop
  EXPECT_NE(im.get(60, 25), ink);   // between the loops, outside
  EXPECT_NE(im.get(10, 50), ink);
  // Each run lies on its row within the page.
  for (const tarn::Run& r : s.Runs) {
    EXPECT_LT(r.X, r.End);
    EXPECT_GE(r.X, 0);
    EXPECT_LE(r.End, d().W);
  }
  // One undo removes the whole area.
  undo();
  EXPECT_TRUE(d().Strokes.empty());
}

TEST_F(LineTools, FlatLassoRowsAreHalfOpenAndRoundHalvesAway) {
  gesture(20, {{10.5, 10}, {30.5, 10}, {30.5, 13}, {10.5, 13}});
  const Slice<tarn::Run>& runs = d().Strokes.back().Runs;
  ASSERT_EQ(runs.size(), 3u);  // rows 10, 11, 12 (13.5 lies past the edge)
  for (size_t i = 0; i < 3; i++) EXPECT_EQ(runs[i], (tarn::Run{11, int64_t(10 + i), 31}));
}

TEST_F(LineTools, RepairSplicesTheGestureEitherWay) {
  add(straight(0, 50, 100, 50));
  add(straight(0, 90, 100, 90, 10, 1));  // another layer, never repaired
  engine.size = 7;
  gesture(23, {{30, 52}, {45, 30}, {60, 30}, {70, 51}});
  EXPECT_EQ(engine.message, "Línea reparada");
  ASSERT_EQ(d().Strokes.size(), 2u);
  const std::vector<P> forward = d().Strokes[0].Points.vec();
  // points 0..3 of the line, the gesture's 4 points, then points 7..10.
  ASSERT_EQ(forward.size(), 12u);
  EXPECT_EQ(forward[3].X, 30);
  EXPECT_EQ(forward[4].Y, 52);
  EXPECT_EQ(forward[8].X, 70);
  expectReplayed();
  undo();
  ASSERT_EQ(d().Strokes.size(), 2u);
  EXPECT_EQ(d().Strokes[0].Points.size(), 11u);
  gesture(23, {{70, 51}, {60, 30}, {45, 30}, {30, 52}});
  EXPECT_TRUE(d().Strokes[0].Points.vec() == forward);
}

TEST_F(LineTools, RepairFarFromAnyLineOnlyDropsTheGesture) {
  add(straight(0, 50, 100, 50));
  const Slice<Stroke> before = d().Strokes;
  gesture(23, {{30, 52}, {50, 30}, {70, 75}});  // 25 px off: beyond 3 / 2 + 8
  EXPECT_EQ(engine.message, "Une dos puntos de la misma línea");
  EXPECT_TRUE(d().Strokes == before);
  expectReplayed();
  gesture(23, {{30, 52}});  // a single point
  EXPECT_TRUE(d().Strokes == before);
  expectReplayed();
}
