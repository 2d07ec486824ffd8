/*
 * Checks how a page is built: paper, pattern and base first, then the layers from bottom to top
 * with their masks, placement, clipping, modes and opacity. Tests put images into the shared
 * engine, change the document's settings and compare rendered pages with hand-worked colours or
 * with a page composed step by step. surface gives the image of one layer at a frame, and cut
 * gives a layer limited to the one below it; both are also tested directly. Several tests change
 * settings in stages, so later expectations depend on the earlier lines.
 */
#include <gtest/gtest.h>

#include "compose_fixture.h"
#include "engine/raster.h"

using namespace tarn;

namespace {
Doc& doc() { return engine.doc; }
bool allPixels(const Image& im, RGBA c) {
  for (int y = 0; y < im.h; y++)
    for (int x = 0; x < im.w; x++)
      if (im.get(x, y) != c) return false;
  return true;
}
// The page rendered with only the given image as a plain layer.
Image renderedAlone(ImageRef im) {
  // Works on the shared engine, so the layers and the document are saved first and put back after
  // the render. Only clip, mode and opacity are reset; the paper and the other settings still
  // apply.
  Image out;
  auto layers = engine.layers;
  Doc saved = engine.doc;
  for (auto& f : engine.layers) f.fill(nullptr);
  engine.layers[0][0] = std::move(im);
  for (int l = 0; l < kSlots; l++) engine.doc.Clip[l] = false, engine.doc.Mix[l] = 0, engine.doc.Opacity[l] = 100;
  render(out, 0);
  engine.doc = saved;
  engine.layers = layers;
  return out;
}
}  // namespace

using ComposeRender = ComposeTest;

TEST_F(ComposeRender, NewPageIsPaper) {
  Image im = rendered();
  EXPECT_EQ(im.w, 32);
  EXPECT_TRUE(allPixels(im, {238, 233, 221, 255}));
}

TEST_F(ComposeRender, AllHiddenShowsPaperPatternAndBase) {
  for (int l = 0; l < 3; l++) put(l, solid({9, 9, 9, 255})), doc().Hidden[l] = true;
  // Pattern 1 darkens row 0 and leaves row 1 as paper, which the two pixels below tell apart.
  doc().PaperType = 1;
  Image im = rendered();
  EXPECT_EQ(im.get(5, 0), (RGBA{204, 210, 213, 255}));  // 238-34, 233-23, 221-8
  EXPECT_EQ(im.get(5, 1), (RGBA{238, 233, 221, 255}));
  engine.base = solid({0, 0, 100, 255});
  EXPECT_TRUE(allPixels(rendered(), {0, 0, 100, 255}));
  // omitBase is tested together with replay, and the paper shows again although the base image is
  // still set.
  engine.replay = true;
  engine.omitBase = true;
  EXPECT_EQ(rendered().get(5, 1), (RGBA{238, 233, 221, 255}));
  engine.replay = false;
  engine.transparent = true;
  // A transparent page drops the paper and the pattern as well as the base.
  EXPECT_TRUE(allPixels(rendered(), {}));
}

TEST_F(ComposeRender, BaseOpacity) {
  engine.base = solid({0, 0, 0, 255});
  doc().BaseOpacity = 0;
  EXPECT_TRUE(allPixels(rendered(), {238, 233, 221, 255}));
  // 50 * 255 / 100 is 127, and black at that coverage leaves 128/255 of the paper: (238 * 128 +
  // 127) / 255 = 119.
  doc().BaseOpacity = 50;  // coverage 127
  EXPECT_TRUE(allPixels(rendered(), {119, 117, 111, 255}));
}

TEST_F(ComposeRender, ZeroOpacityShowsNothingInEveryMode) {
  put(2, randomImage(3));
  doc().Opacity[2] = 0;
  // A mode must not let a layer of no opacity alter the page, even one that computes its colour
  // from what lies beneath.
  for (int m = 0; m <= 12; m++) {
    doc().Mix[2] = m;
    EXPECT_TRUE(allPixels(rendered(), {238, 233, 221, 255})) << m;
  }
}

TEST_F(ComposeRender, MultiplyShowsColoursOnWhiteAndFiltersPaper) {
  auto im = randomImage(4);
  for (int y = 0; y < 32; y++)
    for (int x = 0; x < 32; x++) {
      RGBA c = im->get(x, y);
      // Opaque pixels remove alpha from the sum, so multiplying with white must return the image
      // itself.
      im->set(x, y, {c.R, c.G, c.B, 255});
    }
  put(1, im);
  doc().Mix[1] = 1;
  doc().Paper = {255, 255, 255, 255};
  EXPECT_EQ(rendered(), *im);
  doc().Paper = {238, 233, 221, 255};
  put(1, solid({255, 0, 0, 255}));
  // Red on paper keeps 238 * 255 / 255 = 238 and brings the other two channels to 0.
  EXPECT_TRUE(allPixels(rendered(), {238, 0, 0, 255}));
}

TEST_F(ComposeRender, ClipShowsHalfCoverageAboveHalfOpacity) {
  put(0, solid({0, 0, 0, 0}));
  put(1, solid({255, 255, 255, 255}));
  put(2, solid({255, 0, 0, 255}));
  doc().Opacity[1] = 50;
  doc().Clip[2] = true;
  auto top = engine.layers[2][0];
  auto lower = engine.layers[1][0];
  auto c = cut(top, lower, 50);
  ASSERT_TRUE(c);
  // The lower layer's opacity becomes coverage 255 * 50 / 100 = 127, which scales both the red and
  // the alpha of the top layer.
  EXPECT_TRUE(allPixels(*c, {127, 0, 0, 127}));
  EXPECT_EQ(cut(top, lower, 0), nullptr);
  EXPECT_EQ(cut(top, nullptr, 100), nullptr);
  EXPECT_EQ(cut(nullptr, lower, 100), nullptr);

  // The page equals the lower layer at half opacity followed by that cut.
  Image want;
  {
    // The clip flag is switched off because the cut image already includes the clipping. The
    // document and the original layer must both be back before the final render.
    Doc saved = doc();
    doc().Clip[2] = false;
    put(2, std::const_pointer_cast<Image>(c));
    want = rendered();
    doc() = saved;
    put(2, std::const_pointer_cast<Image>(top));
  }
  EXPECT_EQ(rendered(), want);
}

TEST_F(ComposeRender, ClipChainsIntersectAndHiddenLowerHidesAll) {
  auto left = solid({}), topHalf = solid({});
  // Layer 0 covers the left half and layer 1 the top half, so clipping one to the other leaves the
  // top-left quarter.
  fillRect(*left, {0, 0, 16, 32}, {0, 0, 0, 255});
  fillRect(*topHalf, {0, 0, 32, 16}, {0, 0, 0, 255});
  doc().Count = 4;
  put(0, left);
  put(1, topHalf);
  put(2, solid({0, 0, 200, 255}));
  put(3, solid({0, 120, 0, 255}));
  doc().Clip[0] = true;  // the bottom layer is never clipped
  doc().Clip[1] = doc().Clip[2] = true;
  doc().Hidden[0] = doc().Hidden[1] = true;
  // Layer 3 fills the page with green and would cover the layers being tested.
  doc().Hidden[3] = true;
  // Clipped onto hidden layers, layer 2 shows nothing.
  EXPECT_TRUE(allPixels(rendered(), {238, 233, 221, 255}));
  doc().Hidden[0] = doc().Hidden[1] = false;
  Image im = rendered();
  // The four points take one pixel from each quarter: both shapes, the top half alone, the left
  // half alone and neither.
  EXPECT_EQ(im.get(3, 3), (RGBA{0, 0, 200, 255}));
  EXPECT_EQ(im.get(20, 3), (RGBA{238, 233, 221, 255}));  // layer 1 clipped away here
  EXPECT_EQ(im.get(3, 20), (RGBA{0, 0, 0, 255}));        // layer 0 only
  EXPECT_EQ(im.get(20, 20), (RGBA{238, 233, 221, 255}));
  // Layer 2 is clipped to layer 1, itself clipped to layer 0: layer 3 clipped
  // to layer 2 keeps only the running intersection, the top-left quarter.
  doc().Hidden[3] = false;
  doc().Clip[3] = true;
  im = rendered();
  EXPECT_EQ(im.get(3, 3), (RGBA{0, 120, 0, 255}));
  EXPECT_EQ(im.get(20, 3), (RGBA{238, 233, 221, 255}));
}

TEST_F(ComposeRender, BlinkOnOddFramesOnly) {
  auto im = randomImage(5);
  put(2, im);
  doc().Blink[2] = true;
  doc().Alt[2] = {0, 0, 255, 255};
  for (int f = 0; f < 4; f++) {
    auto s = surface(2, f);
    ASSERT_TRUE(s);
    if (f % 2 == 0) {
      // An even frame returns the stored image itself, so comparing pointers is enough.
      EXPECT_EQ(s, im) << f;
      continue;
    }
    for (int y = 0; y < 32; y++)
      for (int x = 0; x < 32; x++) ASSERT_EQ(s->get(x, y), (RGBA{0, 0, im->get(x, y).A, im->get(x, y).A})) << f;
  }
  doc().Still[2] = true;  // a still layer always shows frame 0, which is even
  EXPECT_EQ(surface(2, 1), im);
  EXPECT_EQ(surface(1, 1), nullptr);
}

TEST_F(ComposeRender, FramesFallBackToFrameZeroAndStillPinsIt) {
  auto f0 = randomImage(6), f2 = randomImage(7);
  put(1, f0, 0);
  put(1, f2, 2);
  EXPECT_EQ(surface(1, 0), f0);
  // Frame 1 has no image of its own, so frame 0 is used for it.
  EXPECT_EQ(surface(1, 1), f0);
  EXPECT_EQ(surface(1, 2), f2);
  EXPECT_EQ(rendered(2), renderedAlone(f2));
  doc().Still[1] = true;
  EXPECT_EQ(surface(1, 2), f0);
}

TEST_F(ComposeRender, MaskScalesAllChannels) {
  auto im = solid({200, 100, 50, 255});
  put(2, im);
  auto m = std::make_shared<Mask>(32, 32);
  for (int y = 0; y < 32; y++)
    for (int x = 0; x < 32; x++) m->at(x, y) = uint8_t(x < 8 ? 0 : x < 16 ? 128 : 255);
  doc().Mask[2] = Bytes::of(std::string_view("mask"));
  engine.masks[2] = m;
  auto s = surface(2, 0);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->get(3, 3), RGBA{});
  // Each channel, alpha included, is scaled by 128/255 and rounded: 200 becomes 100, 50 becomes 25
  // and 255 becomes 128.
  EXPECT_EQ(s->get(10, 3), (RGBA{100, 50, 25, 128}));
  EXPECT_EQ(s->get(20, 3), (RGBA{200, 100, 50, 255}));
  EXPECT_TRUE(allPixels(*im, {200, 100, 50, 255}));  // the frame image is untouched
}

TEST_F(ComposeRender, PlacementMovesTheLayer) {
  auto im = solid({});
  fillRect(*im, {0, 0, 4, 4}, {1, 2, 3, 255});
  put(2, im);
  doc().Place[2] = {10, 5, 0};
  Image out = rendered();
  EXPECT_EQ(out.get(10, 5), (RGBA{1, 2, 3, 255}));
  EXPECT_EQ(out.get(13, 8), (RGBA{1, 2, 3, 255}));
  EXPECT_EQ(out.get(2, 2), (RGBA{238, 233, 221, 255}));
  doc().Place[2] = {0, 0, 50};  // box (8, 8)-(24, 24): the 4 x 4 corner becomes 2 x 2
  out = rendered();
  EXPECT_EQ(out.get(8, 8), (RGBA{1, 2, 3, 255}));
  // The shrunken corner covers only columns and rows 8 and 9, so this pixel is paper again.
  EXPECT_EQ(out.get(11, 11), (RGBA{238, 233, 221, 255}));
}

TEST_F(ComposeRender, SkipOnlyDuringReplay) {
  put(2, solid({5, 5, 5, 255}));
  doc().Skip[2] = true;
  // Skip alone changes nothing; it takes effect once replay is set.
  EXPECT_TRUE(allPixels(rendered(), {5, 5, 5, 255}));
  engine.replay = true;
  EXPECT_TRUE(allPixels(rendered(), {238, 233, 221, 255}));
}

TEST_F(ComposeRender, StackOrderAndModesMatchStepByStepComposition) {
  doc().Count = 5;
  const int order[5] = {4, 0, 3, 1, 2};
  for (int i = 0; i < 5; i++) doc().Order[i] = order[i];
  Image want(32, 32);
  fill(want, doc().Paper);
  for (int i = 0; i < 5; i++) {
    int l = order[i];
    put(l, randomImage(uint32_t(20 + l)));
    // This gives slots 0 to 4 the modes 1, 4, 7, 10 and 0, and the next line opacities from 40 to
    // 100, so a layer drawn out of order or with another slot's settings would show.
    doc().Mix[l] = (3 * l + 1) % 13;
    doc().Opacity[l] = 40 + 15 * l;
    compose(want, *engine.layers[size_t(l)][0], int(doc().Mix[l]), int(doc().Opacity[l]));
  }
  EXPECT_EQ(rendered(), want);
}

TEST_F(ComposeRender, TallPageUsesManyBands) {
  start(700, 200);
  for (int l = 0; l < 3; l++) put(l, randomImage(uint32_t(30 + l))), doc().Mix[l] = l * 4;
  // The expected page takes one compose call per layer over the whole image, so an error where two
  // bands meet would appear as a differing pixel.
  Image want(700, 200);
  fill(want, doc().Paper);
  for (int l = 0; l < 3; l++) compose(want, *engine.layers[size_t(l)][0], int(doc().Mix[l]), 100);
  EXPECT_EQ(rendered(), want);
}
