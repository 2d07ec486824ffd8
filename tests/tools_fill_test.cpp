/*
 * Checks the bucket fill, its settings and the wand on a 64 by 48 page. Most tests set the shared
 * fillSettings, call fill, and then read the runs of the last stroke in the document, which tell
 * exactly which pixels were taken; expectReplayed then checks the page against its strokes. The
 * flood itself is compared with plainFlood, a simple version kept here, on random scenes. The
 * engine and the settings are global, so tests that loop over cases call SetUp again before each
 * one, and undo separates fills that must start from the same pixels.
 */
#include "tools_fixture.h"

#include <filesystem>
#include <fstream>
#include <set>

#include "project/history.h"

using namespace tarn;

namespace {

constexpr RGBA ink{200, 30, 40, 255};
constexpr RGBA grey{100, 100, 100, 255};

struct ToolsFill : ToolsTest {
  void SetUp() override {
    ToolsTest::SetUp();
    // Fills take their colour from the palette entry that engine.ink points to, so with both lines
    // set a filled pixel can be compared with ink.
    engine.colors[0] = ink;
    engine.ink = 0;
  }
  // The pixels the last stroke's runs cover, and whether any is covered twice.
  static std::set<std::pair<int64_t, int64_t>> covered(bool* overlap = nullptr) {
    // A run covers X up to but not including End, so {0, 20, 64} is the 64 pixels of row 20. A
    // failed insert means that an earlier run already had the pixel. The document must hold at
    // least one stroke.
    std::set<std::pair<int64_t, int64_t>> px;
    if (overlap) *overlap = false;
    for (const tarn::Run& r : engine.doc.Strokes.back().Runs)
      for (int64_t x = r.X; x < r.End; x++)
        if (!px.insert({x, r.Y}).second && overlap) *overlap = true;
    return px;
  }
  static bool has(const std::set<std::pair<int64_t, int64_t>>& s, int64_t x, int64_t y) { return s.count({x, y}) > 0; }
  // The 2 px thick outline of (10,10)-(40,40) with a 1 px gap in its left side at row 25.
  static Image brokenRing(RGBA c) {
    Image im(64, 48);
    for (int y = 10; y < 40; y++)
      for (int x = 10; x < 40; x++)
        if (x < 12 || x >= 38 || y < 12 || y >= 38) im.set(x, y, c);
    // The wall is two pixels thick, so both columns are cleared; one left standing would still
    // block the fill.
    im.set(10, 25, RGBA{});
    im.set(11, 25, RGBA{});
    return im;
  }
};

}  // namespace

TEST_F(ToolsFill, ToleranceZeroTakesOnlyIdenticalPixels) {
  fillSettings.sampleAll = false;
  put(box(0, 0, 32, 48, grey), 2);
  put(box(32, 0, 64, 48, RGBA{101, 100, 100, 255}), 2);
  fillSettings.tol = 0;
  EXPECT_EQ(checkpointsOf([] { fill(5, 5); }), 1u);
  EXPECT_EQ(engine.message, "Relleno aplicado");
  // Starts as true so that the check below passes only if covered really wrote false.
  bool overlap = true;
  auto px = covered(&overlap);
  EXPECT_FALSE(overlap);
  EXPECT_EQ(px.size(), 32u * 48u);
  EXPECT_TRUE(has(px, 31, 47));
  EXPECT_FALSE(has(px, 32, 0));
  // The seed pixel now holds ink, whose red of 200 is 99 away from the 101 of the right half.
  // Tolerance 1 would have joined the two greys, but from ink the fill stays in its own half.
  fillSettings.tol = 1;
  fill(5, 5);
  EXPECT_EQ(covered().size(), 64u * 48u - 32u * 48u);  // the first fill made its half ink-coloured
  expectReplayed();
}

TEST_F(ToolsFill, ToleranceEdgesCountEveryChannelAlphaToo) {
  fillSettings.sampleAll = false;
  fillSettings.tol = 20;
  // Differences of exactly the tolerance pass; one more stops, in any channel.
  Image im = box(0, 0, 64, 48, RGBA{100, 100, 100, 200});
  im.set(10, 10, RGBA{120, 100, 100, 200});
  im.set(20, 10, RGBA{100, 100, 79, 200});
  im.set(30, 10, RGBA{100, 100, 100, 221});
  im.set(40, 10, RGBA{100, 80, 100, 200});
  put(im, 2);
  const Image& L = *engine.layers[2][0];
  // The distance is the largest of the four channel differences, not their sum, so one channel out
  // of tolerance is enough to stop the fill.
  auto diff = [&](int x, int y) {
    RGBA p = L.get(x, y), c = L.get(0, 0);
    return std::max({std::abs(p.R - c.R), std::abs(p.G - c.G), std::abs(p.B - c.B), std::abs(p.A - c.A)});
  };
  fill(0, 0);
  auto px = covered();
  // In order: red off by 20 passes, blue off by 21 stops, alpha off by 21 stops, green off by 20
  // passes.
  const bool expected[] = {true, false, false, true};
  for (int i = 0; i < 4; i++) {
    int x = 10 + 10 * i;
    EXPECT_EQ(diff(x, 10) <= 20, expected[i]) << x;
    EXPECT_EQ(has(px, x, 10), expected[i]) << x;
  }
}

TEST_F(ToolsFill, WidestToleranceOnAnEmptyLayerIsOneRunPerRow) {
  fillSettings.sampleAll = false;
  fillSettings.tol = 150;
  fill(10, 20);
  const auto& runs = engine.doc.Strokes.back().Runs;
  ASSERT_EQ(runs.size(), 48u);
  // Runs keep the order in which the flood finds them, so the row of the seed comes first and not
  // row 0.
  EXPECT_EQ(runs[0], (tarn::Run{0, 20, 64}));
  for (const tarn::Run& r : runs) EXPECT_TRUE(r.X == 0 && r.End == 64);
  const Stroke& s = engine.doc.Strokes.back();
  EXPECT_EQ(s.Layer, 2);
  EXPECT_EQ(s.Ink, ink);
  EXPECT_EQ(s.Size, 1);
  EXPECT_EQ(s.Seed, 0);
  EXPECT_TRUE(s.Points.empty());
  EXPECT_EQ(kindOf(s), StrokeKind::fill);
  expectReplayed();
}

TEST_F(ToolsFill, VisibleLayersBoundTheFillOnlyWhenRead) {
  put(box(30, 0, 33, 48, grey), 0);  // a wall on another layer
  fillSettings.tol = 10;
  fillSettings.sampleAll = true;
  fill(5, 5);
  auto px = covered();
  EXPECT_TRUE(has(px, 29, 40));
  EXPECT_FALSE(has(px, 30, 40));
  EXPECT_FALSE(has(px, 40, 40));
  // Without the undo, the seed would stand on the ink of the first fill, and its edge at column 30
  // would stop the second fill just as the wall did.
  undo();
  fillSettings.sampleAll = false;
  fill(5, 5);
  EXPECT_TRUE(has(covered(), 40, 40));
  // A hidden wall does not bound the visible-layers fill.
  undo();
  engine.doc.Hidden[0] = true;
  fillSettings.sampleAll = true;
  fill(5, 5);
  EXPECT_TRUE(has(covered(), 40, 40));
}

TEST_F(ToolsFill, SelectionLimitsAndGrowthPassesIt) {
  auto m = std::make_shared<Mask>(64, 48);
  for (int y = 10; y < 20; y++)
    for (int x = 10; x < 20; x++) m->at(x, y) = 255;
  markSelection(m);
  fillSettings.tol = 150;
  fill(15, 15);
  auto px = covered();
  EXPECT_EQ(px.size(), 100u);
  EXPECT_TRUE(has(px, 10, 10) && has(px, 19, 19));
  undo();  // undo also drops the selection
  markSelection(m);
  // Growth comes after the selection has limited the flood: the 10 by 10 square gains 2 pixels on
  // each side, which makes 14 by 14, from 8 to 21.
  fillSettings.expand = 2;
  fill(15, 15);
  px = covered();
  EXPECT_EQ(px.size(), 14u * 14u);
  EXPECT_TRUE(has(px, 8, 8) && has(px, 21, 21));
  EXPECT_FALSE(has(px, 7, 8) || has(px, 22, 21));
  // A seed outside the selection does nothing at all.
  engine.message = "antes";
  // The message set above is a marker: finding it unchanged shows that the fill returned without
  // even reporting a refusal.
  EXPECT_EQ(checkpointsOf([] { fill(40, 40); }), 0u);
  EXPECT_EQ(engine.message, "antes");
  expectReplayed();
}

// Growing by 6 repeats each row's run on the 13 rows from 6 above to 6 below, dropping those off
// the page. Row 0 loses 6 copies, row 1 loses 5 and so on, 21 at each end, so 48 * 13 - 42 = 582
// runs remain. They overlap, which is allowed once a fill grows.
TEST_F(ToolsFill, GrowthIsClippedToThePage) {
  fillSettings.tol = 150;
  fillSettings.expand = 6;
  fill(0, 0);
  for (const tarn::Run& r : engine.doc.Strokes.back().Runs) {
    EXPECT_GE(r.X, 0);
    EXPECT_LT(r.X, r.End);
    EXPECT_LE(r.End, 64);
    EXPECT_GE(r.Y, 0);
    EXPECT_LT(r.Y, 48);
  }
  // Every row of the page is repeated for the rows around it.
  EXPECT_EQ(engine.doc.Strokes.back().Runs.size(), size_t(48 * 13 - 2 * (1 + 2 + 3 + 4 + 5 + 6)));
  expectReplayed();
}

TEST_F(ToolsFill, GapClosingStopsTheLeakThroughAnOutline) {
  fillSettings.sampleAll = false;
  fillSettings.tol = 0;
  put(brokenRing(grey), 2);
  fill(25, 25);
  EXPECT_TRUE(has(covered(), 2, 2)) << "without gap closing the fill leaks";
  undo();
  // The hole is one pixel high, within this width. The far inner corner at (37, 37) is checked
  // too, so that closing the hole does not pass by shrinking the fill.
  fillSettings.cutGap = 2;
  fill(25, 25);
  auto px = covered();
  EXPECT_FALSE(has(px, 2, 2));
  EXPECT_TRUE(has(px, 37, 37));
  expectReplayed();
}

// The other side of gap closing: the pass also takes off features one pixel thick, so the wall at
// column 30 stops a plain fill but no longer separates the two sides with cutGap 1.
TEST_F(ToolsFill, GapClosingRemovesThinLinesAcrossThem) {
  fillSettings.sampleAll = false;
  fillSettings.tol = 0;
  put(box(30, 0, 31, 48, grey), 2);
  fill(5, 5);
  EXPECT_FALSE(has(covered(), 40, 5));
  undo();
  fillSettings.cutGap = 1;
  fill(5, 5);
  EXPECT_TRUE(has(covered(), 40, 5));
}

TEST_F(ToolsFill, GapPassReadsTheOriginalOnly) {
  // Pixels of one colour at 0 and 3 with two gaps between: with cutGap 2 only
  // the first gap pixel takes the colour (the second sees the original), and
  // the lone pixel at 3, a feature one pixel thick, is taken off.
  Image S(8, 1);
  S.set(0, 0, grey);
  S.set(3, 0, grey);
  gap(S, 2);
  EXPECT_EQ(S.get(0, 0), grey);
  EXPECT_EQ(S.get(1, 0), grey);
  EXPECT_EQ(S.get(2, 0), RGBA{});
  EXPECT_EQ(S.get(3, 0), RGBA{});
  Image T = S;
  // Width zero must change nothing. The pass works in place, so it runs on a copy and S stays for
  // the comparison.
  gap(T, 0);
  EXPECT_TRUE(T == S);
}

TEST_F(ToolsFill, StripesAndDots) {
  fillSettings.tol = 150;
  fillSettings.sampleAll = false;
  // Each case pairs a pattern number with the rule for the pixels it keeps. The pattern thins out
  // the result and does not bound the flood: the stripe seed (3, 3) gives 6 % 9, which is not
  // painted, yet the stripes reach the whole page. A dot is a 5 by 5 square without its corners,
  // 21 pixels, repeated every 8.
  struct { int pattern; std::function<bool(int64_t, int64_t)> in; } cases[] = {
      {1, [](int64_t x, int64_t y) { return (x + y) % 9 < 3; }},
      {2, [](int64_t x, int64_t y) { return (x % 8 - 3) * (x % 8 - 3) + (y % 8 - 3) * (y % 8 - 3) < 6; }},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.pattern);
    SetUp();
    fillSettings.tol = 150;
    fillSettings.sampleAll = false;
    fillSettings.pattern = c.pattern;
    fill(3, 3);
    auto px = covered();
    size_t expected = 0;
    for (int y = 0; y < 48; y++)
      for (int x = 0; x < 64; x++) {
        expected += c.in(x, y);
        ASSERT_EQ(has(px, x, y), c.in(x, y)) << x << "," << y;
      }
    EXPECT_EQ(px.size(), expected);
    expectReplayed();
  }
  // 21 pixels a dot.
  EXPECT_EQ(covered().size(), size_t(8 * 6 * 21));
}

TEST_F(ToolsFill, PatternCommandsSetThePattern) {
  struct { const char* id; int pattern; const char* msg; } cases[] = {
      {"stripes", 1, "Relleno rayado"}, {"dots", 2, "Relleno de puntos"}, {"solid", 0, "Relleno sólido"}};
  for (auto& c : cases) {
    EXPECT_TRUE(fillCommand(c.id));
    EXPECT_EQ(fillSettings.pattern, c.pattern);
    EXPECT_EQ(engine.message, c.msg);
  }
  // An unknown id returns false. The texture pattern, number 3, is set by setTexture and not by a
  // command.
  EXPECT_FALSE(fillCommand("texture"));
}

TEST_F(ToolsFill, RefusalsTakeNoCheckpoint) {
  // Each case breaks one condition on a fresh page. The coordinates -1 and 48 are the first ones
  // past the left and bottom edges. A refusal must set its message but leave both the history and
  // the strokes as they were.
  struct { const char* name; std::function<void()> prep; int x, y; const char* msg; } cases[] = {
      {"locked", [] { engine.doc.Protect[2] = true; }, 5, 5, "Dibujo bloqueado"},
      {"left of the page", [] {}, -1, 5, "Fuera de la capa"},
      {"below the page", [] {}, 5, 48, "Fuera de la capa"},
      {"far outside", [] {}, 100000, -100000, "Fuera de la capa"},
      {"hidden", [] { engine.doc.Hidden[2] = true; }, 5, 5, "Capa oculta"},
      {"moved layer", [] { engine.doc.Place[2] = Placement{4, 0, 0}; }, 5, 5, "Desmarca leer capas visibles"},
      {"alpha lock", [] { engine.lock = true; }, 5, 5, "Desactiva Fijar alfa para rellenar"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    c.prep();
    size_t strokes = engine.doc.Strokes.size();
    EXPECT_EQ(checkpointsOf([&] { fill(c.x, c.y); }), 0u);
    EXPECT_EQ(engine.message, c.msg);
    EXPECT_EQ(engine.doc.Strokes.size(), strokes);
  }
  // A moved layer fills from its own pixels when the visible layers are not read.
  SetUp();
  engine.doc.Place[2] = Placement{4, 0, 0};
  fillSettings.sampleAll = false;
  EXPECT_EQ(checkpointsOf([] { fill(5, 5); }), 1u);
}

TEST_F(ToolsFill, FillsPaintEveryWobbleFrame) {
  engine.wig = 3;
  line(5, 5, 60, 40);
  // The loop below dereferences the later frames, so the wiggling line must have created them
  // before the fill is tested.
  ASSERT_TRUE(engine.layers[2][1]);
  fillSettings.sampleAll = false;
  fillSettings.tol = 0;
  fill(60, 2);
  for (int f = 0; f < 4; f++) EXPECT_EQ(engine.layers[2][f]->get(60, 2), ink);
  expectReplayed();
}

TEST_F(ToolsFill, TextureTilesFromThePageOrigin) {
  Image tex(4, 4);
  for (int y = 0; y < 4; y++)
    for (int x = 0; x < 4; x++) tex.set(x, y, RGBA{uint8_t(40 * x), uint8_t(40 * y), 90, 255});
  auto dir = std::filesystem::temp_directory_path() / "tarn-tools-texture";
  std::filesystem::create_directories(dir);
  auto path = (dir / "tex.png").string();
  {
    auto png = codec::encodePng(tex);
    // The unnamed stream closes at the end of this statement, so the bytes are on disk before
    // setTexture reads them.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
  }
  engine.tool = 0;
  ASSERT_FALSE(setTexture(path));
  EXPECT_EQ(fillSettings.pattern, 3);
  EXPECT_EQ(engine.tool, 7);
  EXPECT_EQ(engine.message, "Cubo con textura");

  // The selection starts at 13, which is not a multiple of 4, to tell the two possible origins
  // apart: tiled from the page, pixel (13, 13) shows texel (1, 1); tiled from the selection it
  // would show (0, 0).
  auto m = std::make_shared<Mask>(64, 48);
  for (int y = 13; y < 23; y++)
    for (int x = 13; x < 23; x++) m->at(x, y) = 255;
  markSelection(m);
  fillSettings.tol = 150;
  EXPECT_EQ(checkpointsOf([] { fill(15, 15); }), 1u);
  EXPECT_EQ(engine.message, "Textura aplicada");
  EXPECT_EQ(kindOf(engine.doc.Strokes.back()), StrokeKind::raster);
  const Image& L = *engine.layers[2][0];
  for (int y = 0; y < 48; y++)
    for (int x = 0; x < 64; x++) {
      bool in = x >= 13 && x < 23 && y >= 13 && y < 23;
      ASSERT_EQ(L.get(x, y), in ? tex.get(x % 4, y % 4) : RGBA{}) << x << "," << y;
    }
  expectReplayed();

  // A file that is missing or not an image changes nothing.
  ConstImageRef kept = fillSettings.texture;
  // Set away from 3, so that a failed load that still switched to the texture pattern would show.
  fillSettings.pattern = 1;
  EXPECT_TRUE(setTexture((dir / "missing.png").string()));
  std::ofstream(dir / "junk.png") << "not an image";
  EXPECT_TRUE(setTexture((dir / "junk.png").string()));
  EXPECT_EQ(fillSettings.texture, kept);
  EXPECT_EQ(fillSettings.pattern, 1);
  std::filesystem::remove_all(dir);
}

namespace {

// The bucket's scan-line fill as written out pixel by pixel, for comparison.
std::vector<tarn::Run> plainFlood(const Image& S, const Mask* sel, int x, int y, int tol) {
  const int W = S.w, H = S.h;
  std::vector<uint8_t> filled(size_t(W) * size_t(H));
  const RGBA c = S.get(x, y);
  // True for a pixel the fill may still take. The bounds come first because they guard the index,
  // and filled pixels are refused, which is what ends the loops. Colours are compared with the
  // seed and not with the neighbour, so a slow gradient cannot carry the fill beyond the
  // tolerance. A selection value other than zero counts as inside.
  auto ok = [&](int a, int b) {
    if (a < 0 || b < 0 || a >= W || b >= H || filled[size_t(b) * size_t(W) + size_t(a)]) return false;
    if (sel && (a >= sel->w || b >= sel->h || !sel->get(a, b))) return false;
    RGBA p = S.get(a, b);
    return std::max({std::abs(p.R - c.R), std::abs(p.G - c.G), std::abs(p.B - c.B), std::abs(p.A - c.A)}) <= tol;
  };
  std::vector<tarn::Run> runs;
  std::vector<std::pair<int, int>> stack{{x, y}};
  while (!stack.empty()) {
    auto [px, py] = stack.back();
    stack.pop_back();
    // A pixel can be filled by another run between its push and its pop, so it is tested again. A
    // seed that fails here gives an empty list.
    if (!ok(px, py)) continue;
    int a = px;
    while (ok(a - 1, py)) a--;
    bool above = false, below = false;
    int f = a;
    while (ok(f, py)) {
      filled[size_t(py) * size_t(W) + size_t(f)] = 1;
      // Only the first pixel of each open stretch in the neighbouring rows is pushed. If the row
      // above is open at 3 to 5 and 8 to 9, then 3 and 8 are pushed. The push order decides the
      // order of the runs, which the comparison with floodRuns also checks.
      bool u = ok(f, py - 1), d = ok(f, py + 1);
      if (u && !above) stack.emplace_back(f, py - 1);
      if (d && !below) stack.emplace_back(f, py + 1);
      above = u;
      below = d;
      f++;
    }
    runs.push_back(tarn::Run{a, py, f});
  }
  return runs;
}

// A picture of blobs in a few close colours, and a ragged selection.
struct Scene {
  Image S;
  std::shared_ptr<Mask> sel;
};
Scene scene(uint32_t seed, int W, int H) {
  // A small generator with fixed constants makes a seed give the same scene on every platform. The
  // low 8 bits are dropped because they repeat with short periods in a generator of this type.
  auto rnd = [&] {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  };
  const RGBA colours[] = {{250, 250, 250, 255}, {240, 250, 250, 255}, {20, 20, 20, 255}, {250, 250, 250, 120}};
  Scene s{Image(W, H), std::make_shared<Mask>(W, H)};
  for (int y = 0; y < H; y++)
    for (int x = 0; x < W; x++) s.S.set(x, y, colours[0]);
  for (int b = 0; b < 40; b++) {
    int cx = int(rnd() % unsigned(W)), cy = int(rnd() % unsigned(H)), r = 1 + int(rnd() % 6);
    RGBA c = colours[rnd() % 4];
    for (int y = std::max(0, cy - r); y < std::min(H, cy + r); y++)
      for (int x = std::max(0, cx - r); x < std::min(W, cx + r); x++) s.S.set(x, y, c);
  }
  // About one pixel in nine is forced to zero, which scatters holes through the selection; the
  // others get any byte, so faint values are tested as well.
  for (auto& v : s.sel->a) v = rnd() % 9 ? uint8_t(rnd() % 256) : 0;
  return s;
}

}  // namespace

TEST_F(ToolsFill, FloodGivesTheRunsOfThePlainScanLineFill) {
  for (uint32_t seed = 1; seed <= 12; seed++) {
    Scene s = scene(seed, 53 + int(seed), 37);
    for (bool limited : {false, true}) {
      // floodRuns takes the selection from the engine while plainFlood is handed it, so both must
      // be given the same one.
      markSelection(limited ? MaskRef(s.sel) : nullptr);
      // The first two scene colours are 10 apart in red and the first and last 135 apart in alpha,
      // so 9 and 10 lie on either side of one limit and 135 is exactly the other.
      for (int tol : {0, 9, 10, 135, 150}) {
        SCOPED_TRACE(testing::Message() << "seed " << seed << " tol " << tol << " limited " << limited);
        for (auto [x, y] : {std::pair{0, 0}, std::pair{20, 18}, std::pair{50, 36}}) {
          EXPECT_TRUE(floodRuns(s.S, x, y, tol) == plainFlood(s.S, limited ? s.sel.get() : nullptr, x, y, tol));
        }
      }
    }
  }
}

TEST_F(ToolsFill, WandSelectsTheConnectedPixelsOfTheSeedColour) {
  for (uint32_t seed = 1; seed <= 12; seed++) {
    Scene s = scene(seed, 64, 48);
    for (int tol : {0, 10, 150}) {
      SCOPED_TRACE(testing::Message() << "seed " << seed << " tol " << tol);
      // The wand ignores alpha: compare with a fill whose alpha is made equal.
      Image opaque = s.S;
      // Pixels are four bytes with alpha last, hence the start at 3 and the step of 4.
      for (size_t i = 3; i < opaque.px.size(); i += 4) opaque.px[i] = 255;
      // The wand of the previous round left a selection behind; clearing it starts each round
      // alike.
      markSelection(nullptr);
      Mask expected(64, 48);
      for (const tarn::Run& r : plainFlood(opaque, nullptr, 20, 18, tol))
        for (int64_t x = r.X; x < r.End; x++) expected.at(int(x), int(r.Y)) = 255;
      fillSettings.tol = tol;
      wand(20, 18, s.S);
      ASSERT_TRUE(engine.selection.sel);
      EXPECT_TRUE(*engine.selection.sel == expected);
    }
  }
}
