// The process GIF: its timing, its frame shapes, the frames themselves and
// the overlays, read back with the program's own GIF reader.
#include <gtest/gtest.h>

#include "codec/gif_anim.h"
#include "engine/compose.h"
#include "engine/palette.h"
#include "engine/process_replay.h"
#include "engine/raster.h"
#include "engine_fixture.h"
#include "export/process_frames.h"

using namespace tarn;

namespace {

// One row of the timing table. front and back are compared with the two ends of the delay list
// only, so a row for 60 frames need not spell out all 61 delays.
struct DelayCase {
  int64_t count;
  ProcessOptions o;
  std::vector<int> front, back;  // the first and the last delays
};

// Sets only the fields that bear on timing; the others keep the defaults of ProcessOptions.
ProcessOptions opts(int speed, int duration, int hold, bool title, bool end, bool reverse = false) {
  ProcessOptions o;
  o.speed = speed, o.duration = duration, o.hold = hold, o.filmTitle = title, o.filmEnd = end, o.reverse = reverse;
  return o;
}

TEST(ProcessTiming, DelaysFollowSpeedDurationHoldAndCaptions) {
  // Delays are in hundredths of a second, the unit of GIF. The frame delay is 12 at speed 1, 6 at
  // speed 2 and stays at 5 beyond that; a duration replaces it, so 10 seconds over 60 frames give
  // 1000 / 60 = 16. The last delay is ten times the hold (30 gives 300), but the end caption keeps
  // it from falling below 110.
  const DelayCase cases[] = {
      {60, opts(1, 0, 12, false, false), {12, 12}, {12, 120}},
      {60, opts(2, 0, 12, false, false), {6, 6}, {6, 120}},
      {60, opts(3, 0, 12, false, false), {5, 5}, {5, 120}},
      {60, opts(4, 0, 12, false, false), {5, 5}, {5, 120}},
      {60, opts(1, 10, 12, false, false), {16, 16}, {16, 120}},  // 1000 / 60
      {60, opts(1, 1, 12, false, false), {2, 2}, {2, 120}},      // 100 / 60 raised to 2
      {60, opts(1, 0, 0, false, false), {12, 12}, {12, 0}},
      {60, opts(1, 0, 0, false, true), {12, 12}, {12, 110}},
      {60, opts(1, 0, 30, false, true), {12, 12}, {12, 300}},
      {60, opts(1, 0, 12, true, false, true), {110, 12}, {12, 120}},  // reversed: the title delay stays first
      {1, opts(1, 0, 12, false, false), {12}, {120}},
  };
  for (const DelayCase& c : cases) {
    auto d = processDelays(c.count, c.o);
    // There is one delay more than count, for the frame shown before any unit is drawn. The size
    // must hold before the iterator arithmetic below, which would otherwise leave the vector.
    ASSERT_EQ(d.size(), size_t(c.count + 1));
    EXPECT_EQ(std::vector<int>(d.begin(), d.begin() + int(c.front.size())), c.front) << c.o.speed << " " << c.o.duration;
    EXPECT_EQ(std::vector<int>(d.end() - int(c.back.size()), d.end()), c.back) << c.o.speed << " " << c.o.duration;
  }
}

TEST(ProcessTiming, UnitsAreSpreadEvenlyOverTheFrames) {
  // The share is rounded down: frame 2 of 60 has 100 * 2 / 60 = 3 units. The last frame must reach
  // the full count, or the film would end on an unfinished page.
  EXPECT_EQ(unitsAtFrame(100, 0, 60), 0);
  EXPECT_EQ(unitsAtFrame(100, 1, 60), 1);
  EXPECT_EQ(unitsAtFrame(100, 2, 60), 3);
  EXPECT_EQ(unitsAtFrame(100, 60, 60), 100);
  EXPECT_EQ(unitsAtFrame(1, 1, 1), 1);
}

TEST(ProcessGeometryTest, ShapesScaleAndCentreThePage) {
  // page holds edges, not a size: {176, 0, 464, 360} is 288 wide, which is 1080 * 360 / 1350,
  // centred by (640 - 288) / 2 = 176. Only shape 0 takes its frame size from the page; the fixed
  // shapes do enlarge a small page.
  struct Case {
    int64_t W, H;
    int shape;
    int w, h;
    IRect page;
  } cases[] = {
      {300, 200, 0, 300, 200, {0, 0, 300, 200}},     // never enlarged
      {300, 200, 3, 640, 640, {0, 107, 640, 533}},   // 640 x 426 at top 107
      {1080, 1350, 0, 512, 640, {0, 0, 512, 640}},
      {1080, 1350, 1, 640, 360, {176, 0, 464, 360}},
      {1080, 1350, 2, 360, 640, {0, 95, 360, 545}},
      {1920, 1080, 1, 640, 360, {0, 0, 640, 360}},
      {300, 200, 7, 640, 360, {50, 0, 590, 360}},    // any other shape acts as 16:9
  };
  for (const Case& c : cases) {
    ProcessGeometry g = processGeometry(c.W, c.H, c.shape);
    EXPECT_EQ(g.w, c.w) << c.W << "x" << c.H << " shape " << c.shape;
    EXPECT_EQ(g.h, c.h) << c.W << "x" << c.H << " shape " << c.shape;
    EXPECT_EQ(g.page, c.page) << c.W << "x" << c.H << " shape " << c.shape;
  }
}

// A fixed-width text drawer that marks each glyph cell, so overlays can be found.
OverlayText blockText() {
  // Each character is 4 pixels wide: three marked and one gap. The marks lie one row above the
  // baseline y, which is why the overlay tests probe at baseline - 1.
  return {[](std::string_view s) { return int(s.size()) * 4; },
          [](Image& im, int x, int y, std::string_view s, RGBA c) {
            for (size_t i = 0; i < s.size(); i++)
              for (int k = 0; k < 3; k++) {
                int px = x + int(i) * 4 + k, py = y - 1;
                // Captions may reach past the edge of a small frame, so each pixel is clipped
                // here.
                if (px >= 0 && py >= 0 && px < im.w && py < im.h) im.set(px, py, c);
              }
          }};
}

// Runs the export on the page in the engine and decodes the result, so the tests judge the pixels
// and delays a reader would see rather than the encoder's input.
struct ProcessGifTest : EngineTest {
  ByteVec gif;
  std::vector<codec::ShownFrame> frames;
  // Returns the export's own error. After a failure frames still holds the previous film, so check
  // the result before reading it; gif is emptied first and shows only what this call wrote.
  Err make(const ProcessOptions& o, const OverlayText& t = blockText()) {
    gif.clear();
    Err e = processGIF(gif, o, t);
    if (!e) {
      auto f = codec::decodeGifFrames(gif);
      EXPECT_TRUE(f.has_value());
      if (f) frames = std::move(*f);
    }
    return e;
  }
  // A colour as the GIF holds it: its nearest entry of the process palette.
  static RGBA held(RGBA c) {
    // Rebuilds the export's palette from the live page: paper, current colours and the ink of each
    // stroke. Call it while the exported page is still loaded, since other strokes or colours
    // could change the nearest entry.
    std::vector<RGBA> p(plan9().begin(), plan9().begin() + 210);
    p.push_back(engine.doc.Paper);
    p.insert(p.end(), engine.colors.begin(), engine.colors.end());
    for (const Stroke& s : engine.doc.Strokes) p.push_back(s.Ink);
    NearestColour n(p);
    return n.palette[n.index(c)];
  }
  static Image paper(int w, int h) {
    Image im(w, h);
    fill(im, engine.doc.Paper);
    return im;
  }
};

TEST_F(ProcessGifTest, APageWithoutStrokesIsRefused) {
  EXPECT_EQ(make(ProcessOptions{}), Err("Aún no hay trazos"));
  EXPECT_TRUE(gif.empty());
  EXPECT_FALSE(engine.replay);
}

TEST_F(ProcessGifTest, OneDotGivesTheEmptyPageAndTheFinishedOne) {
  // One sample is one unit, so the film has 1 + 1 frames: the bare page and the dot.
  draw({{40, 40, 1}});
  ASSERT_FALSE(make(ProcessOptions{}));
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0].im, paper(96, 80));
  EXPECT_NE(frames[1].im, paper(96, 80));
  EXPECT_EQ(frames[0].delay, 12);
  EXPECT_EQ(frames[1].delay, 120);
}

TEST_F(ProcessGifTest, SixtyOneFramesForALongPageAndTheLayerImagesComeBack) {
  line(5, 5, 90, 70, 40);
  line(5, 70, 90, 5, 40);
  // The export replays the strokes through the engine's own layer images, so they are copied here
  // to prove that it restores them.
  const auto before = snapshotFrames();
  ASSERT_FALSE(make(ProcessOptions{}));
  EXPECT_EQ(frames.size(), 61u);
  EXPECT_EQ(snapshotFrames(), before);
  EXPECT_FALSE(engine.replay);
  // The last frame is the finished page (a small page is not scaled).
  Image page(96, 80);
  render(page, 0);
  int far = 0;
  // Counts the channel values that differ by more than 40, since the GIF palette cannot hold each
  // blended edge colour exactly.
  for (size_t i = 0; i < page.px.size(); i++) far += std::abs(int(page.px[i]) - frames.back().im.px[i]) > 40;
  EXPECT_LT(far, 40);  // only palette rounding apart
  // A film that showed the finished page throughout would pass the checks above; the middle frame
  // rules that out.
  EXPECT_NE(frames[30].im, frames.back().im);
}

TEST_F(ProcessGifTest, ReverseShowsTheFinishedPageFirst) {
  line(5, 5, 90, 70, 10);
  ProcessOptions o;
  ASSERT_FALSE(make(o));
  // Copied because the next make replaces frames.
  auto forward = frames;
  o.reverse = true;
  ASSERT_FALSE(make(o));
  ASSERT_EQ(frames.size(), forward.size());
  for (size_t i = 0; i < frames.size(); i++) EXPECT_EQ(frames[i].im, forward[frames.size() - 1 - i].im);
  EXPECT_EQ(frames.back().delay, 120);  // delays stay with their positions
}

TEST_F(ProcessGifTest, ASkippedLayerIsReplayedButNeverShownNorItsCursor) {
  // The line goes to layer 1, the layer that is then skipped.
  engine.layer = 1;
  line(5, 5, 90, 70, 10);
  engine.doc.Skip[1] = true;
  ProcessOptions o;
  o.filmCursor = true;
  ASSERT_FALSE(make(o));
  EXPECT_EQ(frames.size(), engine.doc.Strokes[0].Points.size() + 1);  // its units count
  for (auto& f : frames) EXPECT_EQ(f.im, paper(96, 80));
}

TEST_F(ProcessGifTest, TheCursorCrossSitsOnTheLastSampleFed) {
  draw({{20, 30, 1}, {60, 50, 1}});
  ProcessOptions o;
  o.filmCursor = true;
  ASSERT_FALSE(make(o));
  ASSERT_EQ(frames.size(), 3u);
  const RGBA navy = held({7, 22, 108, 255}), white{255, 255, 255, 255};
  const auto& last = engine.doc.Strokes[0].Points;
  // Frame 1: the first sample fed; frame 2: the finished stroke's last sample.
  for (int j : {1, 2}) {
    // Frame j has been fed j samples, so its cross sits on sample j - 1: frame 1 on (20, 30),
    // frame 2 on (60, 50).
    const P& p = last[size_t(j - 1)];
    int x = int(p.X), y = int(p.Y);
    // The arms reach 5 pixels and no further. For the sample (20, 30), (15, 30) and (20, 35) are
    // navy, (15, 31) is white, and (26, 30) is as in the first frame.
    EXPECT_EQ(frames[size_t(j)].im.get(x - 5, y), navy) << j;
    EXPECT_EQ(frames[size_t(j)].im.get(x, y + 5), navy) << j;
    EXPECT_EQ(frames[size_t(j)].im.get(x - 5, y + 1), white) << j;  // the shadow
    EXPECT_EQ(frames[size_t(j)].im.get(x + 6, y), frames[0].im.get(x + 6, y)) << j;
  }
  EXPECT_EQ(frames[0].im, paper(96, 80));  // before the first stroke: no cross
}

TEST_F(ProcessGifTest, AnEmptySignatureStampsTarnPaintInItsCorner) {
  draw({{40, 40, 1}});
  ProcessOptions o;
  o.mark = true;
  o.signature = "";
  ASSERT_FALSE(make(o));
  auto empty = frames;
  o.signature = "Tarn Paint";
  ASSERT_FALSE(make(o));
  EXPECT_EQ(frames[0].im, empty[0].im);
  // Bottom right: x = 96 - 40 - 9 = 47, baseline 80 - 9 = 71; white over the dark shadow.
  EXPECT_EQ(frames[0].im.get(47, 70), (RGBA{255, 255, 255, 255}));
  // The shadow lies one pixel right and down, so its first glyph covers x 48 to 50 on row 71, a
  // row the white text does not touch.
  EXPECT_EQ(frames[0].im.get(48 + 2, 71), held({16, 16, 26, 255}));
  o.corner = 3;  // top left: x 6, baseline 15
  ASSERT_FALSE(make(o));
  EXPECT_EQ(frames[0].im.get(6, 14), (RGBA{255, 255, 255, 255}));
  // The signature text is still set; mark alone decides whether it is stamped.
  o.mark = false;
  ASSERT_FALSE(make(o));
  EXPECT_EQ(frames[0].im, paper(96, 80));
}

TEST_F(ProcessGifTest, TitleOnTheFirstFrameAndSignatureOnTheLast) {
  draw({{40, 40, 1}});
  book.bookName = "Mi cuaderno";
  ProcessOptions o;
  o.filmTitle = o.filmEnd = true;
  // With no hold, the 110 of the last frame can come only from the end caption.
  o.hold = 0;
  ASSERT_FALSE(make(o));
  ASSERT_EQ(frames.size(), 2u);
  // "Mi cuaderno": 44 wide, from x (96 - 44) / 2 = 26 at baseline 40, navy one pixel up and left.
  EXPECT_EQ(frames[0].im.get(25, 38), held({7, 22, 108, 255}));
  EXPECT_EQ(frames[0].im.get(28, 39), (RGBA{255, 255, 255, 255}));
  EXPECT_EQ(frames[0].delay, 110);
  EXPECT_EQ(frames[1].delay, 110);
  // "Tarn Paint": 40 wide, from x 28.
  EXPECT_EQ(frames[1].im.get(27, 38), held({7, 22, 108, 255}));
}

TEST_F(ProcessGifTest, OmittedBaseAndShapesInTheFrame) {
  Image base(96, 80);
  fill(base, RGBA{200, 0, 0, 255});
  setbase(base);
  draw({{40, 40, 1}});
  ProcessOptions o;
  ASSERT_FALSE(make(o));
  EXPECT_EQ(frames[0].im.get(5, 5), held({200, 0, 0, 255}));
  // This switch belongs to the engine, not to the options, so it outlasts the export and is put
  // back at the end.
  engine.omitBase = true;
  o.recordingShape = 3;
  ASSERT_FALSE(make(o));
  ASSERT_EQ(frames[0].im.w, 640);
  // The 96 x 80 page becomes 640 x 533 in the square frame, starting at row 53, so (5, 5) is in
  // the band above it and (320, 320) is on the page.
  EXPECT_EQ(frames[0].im.get(5, 5), engine.doc.Paper);  // around the page
  EXPECT_EQ(frames[0].im.get(320, 320), engine.doc.Paper);  // the base left out
  engine.omitBase = false;
}

TEST_F(ProcessGifTest, AHundredThousandStrokesStillGiveSixtyOneFrames) {
  std::vector<Stroke> many(100000);
  // Single dots that wrap over the 96 x 80 page and take turns on three layers: stroke 97 lands at
  // (1, 1) on layer 1.
  for (size_t i = 0; i < many.size(); i++) {
    many[i].Layer = int64_t(i % 3);
    many[i].Size = 2;
    many[i].Points = Slice<P>(std::vector<P>{{double(i % 96), double(i / 96 % 80), 1}});
  }
  engine.doc.Strokes = Slice<Stroke>(std::move(many));
  // The strokes were put straight into the document without being drawn, so the layer images have
  // to be built from them first.
  replayAll();
  ASSERT_FALSE(make(ProcessOptions{}));
  EXPECT_EQ(frames.size(), 61u);
  EXPECT_EQ(frames[0].im, paper(96, 80));
}

TEST_F(ProcessGifTest, EveryLayerSkippedOrABaseAloneShowOnlyWhatIsLeft) {
  line(5, 5, 90, 70, 10);
  engine.layer = 0;
  line(5, 70, 90, 5, 10);
  // Strokes exist, so the export is not refused even though none of them can be seen.
  for (int l = 0; l < 3; l++) engine.doc.Skip[size_t(l)] = true;
  ASSERT_FALSE(make(ProcessOptions{}));
  for (auto& f : frames) EXPECT_EQ(f.im, paper(96, 80));
  // A base image and nothing drawn: nothing to show the making of.
  start(96, 80);
  Image base(96, 80);
  fill(base, RGBA{0, 120, 0, 255});
  setbase(base);
  // The refusal depends on strokes, not on visible pixels: a coloured base alone does not count.
  EXPECT_EQ(make(ProcessOptions{}), Err("Aún no hay trazos"));
}

}  // namespace
