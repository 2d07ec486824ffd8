// The GIF of the four animation frames: its palette, its frames and delays,
// and the transparent form.
#include <gtest/gtest.h>

#include "codec/codec.h"
#include "codec/gif_anim.h"
#include "engine/compose.h"
#include "engine/raster.h"
#include "engine_fixture.h"
#include "export/frames_gif.h"
#include "export/gif_encode.h"

using namespace tarn;

namespace {

struct FramesGifTest : EngineTest {
  ByteVec gif;
  std::vector<codec::ShownFrame> frames;
  void make(bool transparent) {
    gif.clear();
    engine.transparent = transparent;
    ASSERT_FALSE(saveGIF(gif));
    engine.transparent = false;
    auto f = codec::decodeGifFrames(gif);
    ASSERT_TRUE(f.has_value());
    frames = std::move(*f);
  }
  // The global colour table as written (padded to a power of two).
  std::vector<RGBA> table() const {
    const int n = 2 << (gif[10] & 7);
    std::vector<RGBA> t;
    for (int i = 0; i < n; i++) t.push_back({gif[size_t(13 + 3 * i)], gif[size_t(14 + 3 * i)], gif[size_t(15 + 3 * i)], 255});
    return t;
  }
  // The graphic control blocks of the frames: (packed flags, delay, transparent index).
  std::vector<std::array<int, 3>> controls() const {
    std::vector<std::array<int, 3>> c;
    for (size_t i = 0; i + 7 < gif.size(); i++)
      if (gif[i] == 0x21 && gif[i + 1] == 0xF9 && gif[i + 2] == 4 && gif[i + 7] == 0)
        c.push_back({gif[i + 3], gif[i + 4] | gif[i + 5] << 8, gif[i + 6]});
    return c;
  }
};

TEST_F(FramesGifTest, FourFramesOfThePageDelayWithPaperSwatchesAndInksFirst) {
  engine.wig = 5;
  line(5, 5, 90, 70, 20);
  engine.doc.Delay = 5;
  make(false);
  ASSERT_EQ(frames.size(), 4u);
  auto t = table();
  EXPECT_EQ(t[0], engine.doc.Paper);
  // The paper equals swatch 17 and is not added twice.
  EXPECT_EQ(engine.doc.Paper, engine.colors[17]);
  for (int i = 0; i < 17; i++) EXPECT_EQ(t[size_t(1 + i)], engine.colors[size_t(i)]) << i;
  EXPECT_EQ(t[18], engine.colors[18]);
  for (auto& c : controls()) {
    EXPECT_EQ(c[0], 0);  // no disposal, no transparency
    EXPECT_EQ(c[1], 5);  // 50 ms
  }
  EXPECT_EQ(controls().size(), 4u);
  EXPECT_NE(frames[0].im, frames[1].im);  // the wiggle moves
  Image page(96, 80);
  render(page, 2);
  int far = 0;
  for (size_t i = 0; i < page.px.size(); i++) far += std::abs(int(page.px[i]) - frames[2].im.px[i]) > 24;
  EXPECT_LT(far, 24);
}

TEST_F(FramesGifTest, StillPagesGiveFourEqualFrames) {
  line(5, 5, 90, 70, 20);
  engine.doc.Delay = 40;
  make(false);
  ASSERT_EQ(frames.size(), 4u);
  for (auto& f : frames) {
    EXPECT_EQ(f.im, frames[0].im);
    EXPECT_EQ(f.delay, 40);
  }
}

TEST_F(FramesGifTest, TransparentFormCutsAtHalfAlphaAndRestoresToBackground) {
  // A raster layer with a pixel of alpha 127 and one of alpha 128.
  Image im(96, 80);
  im.set(10, 10, {0, 0, 127, 127});
  im.set(11, 10, {0, 0, 128, 128});
  Stroke s;
  s.Layer = 0;
  s.Raster = Bytes(codec::encodePng(im));
  engine.doc.Strokes.push_back(s);
  replayAll();
  make(true);
  auto t = table();
  EXPECT_EQ(t[0], (RGBA{0, 0, 0, 255}));  // the transparent entry, first even though
  EXPECT_EQ(t[1], engine.doc.Paper);
  for (auto& c : controls()) {
    EXPECT_EQ(c[0], 2 << 2 | 1);  // restore to background, transparent index given
    EXPECT_EQ(c[2], 0);
  }
  EXPECT_EQ(frames[0].im.get(10, 10).A, 0);
  // Opaque, its straight colour (0, 0, 255) mapped to the nearest entry: the blue swatch.
  EXPECT_EQ(frames[0].im.get(11, 10), engine.colors[2]);
  EXPECT_EQ(frames[0].im.get(50, 50).A, 0);  // no paper
}

TEST_F(FramesGifTest, APhotographBaseCountsColoursWithTheLowBitsCleared) {
  Image base(96, 80);
  for (int y = 0; y < 80; y++)
    for (int x = 0; x < 96; x++) base.set(x, y, {uint8_t(100 + x % 4), 50, 60, 255});
  setbase(base);
  make(false);
  auto t = table();
  // Paper, 20 swatches (the paper is one), then the frequencies: 100..103 all become 96.
  EXPECT_EQ(t[20], (RGBA{96, 48, 56, 255}));
  EXPECT_NE(t[21], (RGBA{100, 50, 60, 255}));
}

TEST(GifEncoding, FramesCompressedSideBySideMakeTheSameFile) {
  codec::GifAnimation a;
  a.w = 37, a.h = 11;
  a.palette = {{0, 0, 0, 0}, {255, 0, 0, 255}, {0, 0, 255, 255}};
  a.transparent = 0;
  for (int f = 0; f < 9; f++) {
    codec::GifFrame fr;
    fr.delay = 3 + f, fr.disposal = f % 2 ? 2 : 0;
    for (int i = 0; i < 37 * 11; i++) fr.index.push_back(uint8_t((i * (f + 1) / 7) % 3));
    a.frames.push_back(fr);
  }
  auto serial = codec::encodeGifAnimation(a), parallel = encodeGif(a);
  ASSERT_TRUE(serial && parallel);
  EXPECT_EQ(*serial, *parallel);
  auto back = codec::decodeGifFrames(*parallel);
  ASSERT_TRUE(back.has_value());
  ASSERT_EQ(back->size(), 9u);
  EXPECT_EQ((*back)[4].delay, 7);
  EXPECT_EQ((*back)[0].im.get(0, 0).A, 0);
  EXPECT_EQ((*back)[0].im.get(7, 0), (RGBA{255, 0, 0, 255}));
}

}  // namespace
