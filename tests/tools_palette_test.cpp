// The colour menu's palette tools and tone reduction.
#include "tools_fixture.h"

#include <set>

#include "project/history.h"
#include "tools/palette.h"

using namespace tarn;

namespace {

struct Palette : ToolsTest {
  Doc& d() { return engine.doc; }
  // Appends directly to the stroke list, without a checkpoint, so setup lines do not add undo
  // steps.
  static void inkLine(RGBA c, double y, int64_t layer = 2) {
    Stroke s;
    s.Layer = layer;
    s.Size = 4;
    s.Ink = c;
    s.Points = Slice<P>({P{4, y, 1}, P{60, y, 1}});
    engine.doc.Strokes.push_back(s);
    paint(s);
  }
  // Expects the id to be accepted and returns the checkpoints taken. Ids that must be rejected
  // call colourCommand directly instead.
  static size_t run(const std::string& id) {
    return checkpointsOf([&] { EXPECT_TRUE(colourCommand(id)) << id; });
  }
};

}  // namespace

TEST_F(Palette, SwapSecondaryAndFactoryTouchOnlyThePalette) {
  EXPECT_EQ(engine.second, 18);
  engine.ink = 4;
  EXPECT_EQ(run("swap"), 0u);
  EXPECT_EQ(engine.ink, 18);
  EXPECT_EQ(engine.second, 4);
  run("swap");
  EXPECT_EQ(engine.ink, 4);
  EXPECT_EQ(engine.second, 18);
  // Copies the current ink, 4, into the secondary without changing the ink, unlike the swap.
  EXPECT_EQ(run("secondary"), 0u);
  EXPECT_EQ(engine.second, 4);
  engine.colors[3] = {1, 2, 3, 255};
  // Cleared so that the check below proves the palette reset marks the document as changed, even
  // though it takes no checkpoint.
  engine.dirty = false;
  EXPECT_EQ(run("defaultpal"), 0u);
  EXPECT_TRUE(engine.colors == engine.factory);
  EXPECT_TRUE(engine.dirty);
  // A reduce id needs a number and nothing after it.
  EXPECT_FALSE(colourCommand("reduce"));
  EXPECT_FALSE(colourCommand("reduce4x"));
  EXPECT_FALSE(colourCommand("rgb"));
}

TEST_F(Palette, PhotoPaletteTakesTheCommonestFourBitColours) {
  engine.message.clear();
  EXPECT_EQ(run("pickpal"), 0u);
  EXPECT_EQ(engine.message, "Importa una imagen de base");
  const auto before = engine.colors;
  // Five colours in bands of falling size; the low bits and transparent pixels do not count.
  Image im(int(d().W), int(d().H));
  const RGBA bands[5] = {{0x1F, 0x2F, 0x3F, 255}, {200, 10, 10, 255}, {10, 200, 10, 255}, {10, 10, 200, 255},
                         {250, 250, 250, 255}};
  for (int y = 0; y < im.h; y++)
    for (int x = 0; x < im.w; x++) im.set(x, y, bands[std::min(4, x / 20 + (x >= 20 ? y / 40 : 0))]);
  for (int x = 0; x < im.w; x++) im.set(x, 0, {0, 0, 0, 100});
  setbase(im);
  EXPECT_EQ(run("pickpal"), 0u);
  // The low four bits of each channel are dropped, so 0x1F, 0x2F, 0x3F is stored as 0x10, 0x20,
  // 0x30.
  EXPECT_EQ(engine.colors[0], (RGBA{0x10, 0x20, 0x30, 255}));
  for (int i = 0; i < 5; i++) EXPECT_EQ(engine.colors[size_t(i)].A, 255);
  // Five colours were found, so slots 0 to 4 are replaced and the rest keep what they had.
  for (int i = 5; i < 20; i++) EXPECT_EQ(engine.colors[size_t(i)], before[size_t(i)]) << i;
  std::set<uint32_t> distinct;
  for (int i = 0; i < 5; i++) distinct.insert(uint32_t(engine.colors[size_t(i)].R) << 16 | engine.colors[size_t(i)].G << 8 | engine.colors[size_t(i)].B);
  EXPECT_EQ(distinct.size(), 5u);
}

TEST_F(Palette, PhotoPaletteFromAOnePixelBase) {
  Image one(1, 1);
  one.set(0, 0, {99, 150, 201, 255});
  setbase(one);  // fitted into the page as a square of that colour
  const auto before = engine.colors;
  run("pickpal");
  // Rounding down to multiples of 16 turns 99, 150, 201 into 96, 144, 192. It is the only colour
  // found, so one slot changes.
  EXPECT_EQ(engine.colors[0], (RGBA{96, 144, 192, 255}));
  for (int i = 1; i < 20; i++) EXPECT_EQ(engine.colors[size_t(i)], before[size_t(i)]);
}

TEST_F(Palette, ExtractTurnsDarkIntoInkAndPaperIntoNothing) {
  engine.message.clear();
  EXPECT_EQ(run("extract"), 0u);
  EXPECT_EQ(engine.message, "Importa una imagen de base");
  Image im(int(d().W), int(d().H));
  for (int y = 0; y < im.h; y++)
    for (int x = 0; x < im.w; x++) im.set(x, y, x < 20 ? RGBA{255, 255, 255, 255} : x < 40 ? RGBA{0, 0, 0, 255} : RGBA{128, 128, 128, 255});
  setbase(im);
  engine.ink = 2;
  const RGBA ink = engine.colors[2];
  EXPECT_EQ(run("extract"), 1u);
  const Image& b = *engine.base;
  EXPECT_EQ(b.get(5, 5), (RGBA{0, 0, 0, 0}));
  EXPECT_EQ(b.get(25, 5), ink);
  // Darkness becomes alpha: grey 128 gives 255 - 128 = 127, and the ink is scaled by 127 / 255
  // because the pixels are premultiplied.
  EXPECT_EQ(b.get(50, 5), (RGBA{uint8_t(127 * ink.R / 255), uint8_t(127 * ink.G / 255), uint8_t(127 * ink.B / 255), 127}));
  // The encoded base in the document must match the live image, or a reload or undo would bring
  // back other pixels.
  auto stored = decode(d().Base);
  ASSERT_TRUE(stored);
  EXPECT_TRUE(*stored == b);
  undo();
  EXPECT_EQ(engine.base->get(25, 5), (RGBA{0, 0, 0, 255}));
}

TEST_F(Palette, ReduceMovesTheRareInksToTheNearestCommonOne) {
  const RGBA black{0, 0, 0, 255}, red{220, 0, 0, 255}, darkRed{160, 20, 10, 255}, blue{0, 0, 200, 255};
  for (int i = 0; i < 3; i++) inkLine(black, 4 + i);
  for (int i = 0; i < 2; i++) inkLine(red, 12 + i, 1);
  inkLine(darkRed, 20);
  inkLine(blue, 24);
  // A merged layer's raster stroke has no ink to reduce and keeps its own.
  put(box(0, 30, 10, 40, red), 0);
  // A copy of a black pen line turned into a dark red eraser stroke, at index 8 after the raster
  // stroke at 7.
  Stroke rubber = d().Strokes[0];
  rubber.Erase = true;
  rubber.Ink = darkRed;
  d().Strokes.push_back(rubber);
  paint(rubber);
  // Black, red, dark red and blue make four. Were the raster stroke's empty ink counted as a
  // fifth, this would already change something.
  EXPECT_EQ(run("reduce4"), 0u);  // four inks: nothing to do
  EXPECT_EQ(run("reduce32"), 0u);
  // Black and red survive. By squared RGB distance, dark red is 4100 from red and 26100 from
  // black, while blue is 40000 from black and 88400 from red.
  EXPECT_EQ(run("reduce2"), 1u);
  const Slice<Stroke>& s = d().Strokes;
  EXPECT_EQ(s[3].Ink, red);
  EXPECT_EQ(s[5].Ink, red);    // dark red is nearer red than black
  EXPECT_EQ(s[6].Ink, black);  // blue is nearer black
  EXPECT_EQ(s[7].Ink, RGBA{});
  EXPECT_EQ(s[8].Ink, red);    // eraser strokes move too
  expectReplayed();
  undo();
  EXPECT_EQ(d().Strokes[5].Ink, darkRed);
}

TEST_F(Palette, ReduceOnAPageWithoutStrokesDoesNothing) {
  // Without strokes there are no inks to exceed even the smallest limit, so no size may take a
  // checkpoint.
  for (const char* id : {"reduce2", "reduce4", "reduce8", "reduce16", "reduce32"}) EXPECT_EQ(run(id), 0u) << id;
  EXPECT_TRUE(d().Strokes.empty());
}
