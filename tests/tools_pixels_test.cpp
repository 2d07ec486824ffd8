// Pixel editing: the selected pixels, clearing, the transform, the layer
// placement, pasting and importing images, the canvas size, and the merge
// and bucket fill on moved or masked layers. Every change is one raster
// stroke and one checkpoint, and the layer images stay a replay.
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <functional>

#include "codec/codec.h"
#include "engine/placement.h"
#include "engine/selected_pixels.h"
#include "engine/warp.h"
#include "engine/workers.h"
#include "tools/canvas_size.h"
#include "tools/image_import.h"
#include "project/history.h"
#include "project/project_file.h"
#include "tools/paste.h"
#include "tools/selection.h"
#include "tools/text.h"
#include "tools_fixture.h"

using namespace tarn;

namespace {

// Colours are premultiplied: no channel exceeds its alpha, which is why halfGreen holds 60 and not
// a brighter green at alpha 128.
constexpr RGBA red{200, 0, 0, 255};
constexpr RGBA blue{0, 0, 180, 255};
constexpr RGBA halfGreen{0, 60, 0, 128};

Doc& d() { return engine.doc; }

// A mask of the page's size with (x0,y0)-(x1,y1) at alpha a.
MaskRef rectMask(int x0, int y0, int x1, int y1, uint8_t a = 255) {
  // The size is read from the open page, so a mask must be built after start() and not reused once
  // the page has another size. x1 and y1 are exclusive.
  auto m = std::make_shared<Mask>(int(d().W), int(d().H));
  for (int y = y0; y < y1; y++)
    for (int x = x0; x < x1; x++) m->at(x, y) = a;
  return m;
}

// An image whose every pixel differs, so misplaced pixels show.
Image pattern(int w, int h) {
  Image im(w, h);
  // The products wrap above x 85 and y 51, yet stay distinct for up to 256 columns and rows
  // because 3 and 5 are odd. Red alone therefore tells the column and green the row, also in the
  // 100 x 100 picture used for the import.
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) im.set(x, y, {uint8_t(x * 3), uint8_t(y * 5), uint8_t((x * y) & 255), 255});
  return im;
}

struct ToolsPixels : ToolsTest {
  // Counts the document's strokes for one layer, which shows whether an edit replaced the layer's
  // history with a single raster or merely added to it.
  size_t strokesOn(int64_t l) {
    size_t n = 0;
    for (const Stroke& s : d().Strokes) n += s.Layer == l;
    return n;
  }
  // The layer's frame 0 as it stands.
  static const Image& frame0(int64_t l) { return *engine.layers[size_t(l)][0]; }
};

}  // namespace

TEST_F(ToolsPixels, PlacementBoxScalesAboutTheCentreThenOffsets) {
  // Half of 1000 x 800 is 500 x 400, and centring leaves margins of 250 and 200. The offset is
  // added after scaling and is not scaled itself, so 7 and -3 move the next box by exactly that
  // much.
  EXPECT_EQ(bounds(Placement{0, 0, 50}, 1000, 800), (IRect{250, 200, 750, 600}));
  EXPECT_EQ(bounds(Placement{7, -3, 50}, 1000, 800), (IRect{257, 197, 757, 597}));
  EXPECT_EQ(bounds(Placement{0, 0, 1}, 50, 50), (IRect{24, 24, 25, 25}));  // never below one pixel
  auto im = std::make_shared<const Image>(pattern(64, 48));
  EXPECT_EQ(apply(Placement{0, 0, 100}, im, 64, 48), im);  // the very same image
  // A scale of 0 counts as 100 %, so a default Placement changes nothing. Other tests rely on this
  // when they write Placement{6, 2, 0} for a pure offset.
  EXPECT_EQ(apply(Placement{0, 0, 0}, im, 64, 48), im);
  double lx, ly;
  // The page centre is the fixed point of the scale, so canvas (500, 400) must map back to the
  // same layer position at 50 %.
  coords(Placement{0, 0, 50}, 1000, 800, 500, 400, lx, ly);
  EXPECT_DOUBLE_EQ(lx, 500);
  EXPECT_DOUBLE_EQ(ly, 400);
}

TEST_F(ToolsPixels, SelectedPixelsAreScaledByTheSelectionAlpha) {
  Image m = box(0, 0, 64, 48, red);
  auto sel = rectMask(10, 5, 20, 9, 128);
  // Colour and alpha are scaled together to stay premultiplied: 200 * 128 / 255 is about 100.4,
  // stored as 100, beside an alpha of 128. The result is only as large as the region, so its (0,
  // 0) is page pixel (10, 5).
  Image p = selectionPixels(m, sel.get(), {10, 5, 20, 9});
  ASSERT_EQ(p.w, 10);
  ASSERT_EQ(p.h, 4);
  EXPECT_EQ(p.get(0, 0), (RGBA{100, 0, 0, 128}));
  Image whole = selectionPixels(m, nullptr, {0, 0, 64, 48});
  EXPECT_EQ(whole, m);
  // Clearing does not follow the partial alpha as the copy does: at 128 the pixel is expected to
  // be gone entirely, while its neighbour at x 9 keeps its full colour.
  Image cleared = clearPart(m, sel.get());
  EXPECT_EQ(cleared.get(10, 5), RGBA{});
  EXPECT_EQ(cleared.get(9, 5), red);
  EXPECT_EQ(clearPart(m, nullptr), Image(64, 48));  // without a selection everything goes
}

TEST_F(ToolsPixels, TransformAtRestOnlyRasterises) {
  put(pattern(64, 48), 2);
  engine.selection.sel = rectMask(8, 6, 40, 30);
  markSelection(engine.selection.sel);
  const Image before = page();
  // With nothing moved the picture must not change, but the command still counts as an edit: it
  // takes its checkpoint, leaves one stroke on the layer and consumes the selection.
  EXPECT_EQ(checkpointsOf([] { alter("warp"); }), 1u);
  EXPECT_TRUE(page() == before);
  EXPECT_EQ(strokesOn(2), 1u);
  EXPECT_FALSE(engine.selection.sel);  // used up
  expectReplayed();
}

TEST_F(ToolsPixels, HalfTurnIsThePointReflectionAboutTheSelectionCentre) {
  const Image m = pattern(64, 48);
  // The two parities put the centre on a column but between two rows. Column x reads 48 - x, so
  // column 24 stays where it is, and row y reads 35 - y, so rows 17 and 18 swap. A lookup that is
  // half a pixel off fails in one of the two directions.
  const IRect r{8, 6, 41, 30};  // odd width, even height
  auto sel = rectMask(r.x0, r.y0, r.x1, r.y1);
  WarpParams p;
  p.spin = 180;
  Image out = warp(m, p, sel.get(), r);
  for (int y = 0; y < 48; y++)
    for (int x = 0; x < 64; x++) {
      // Pixels outside the selection must come through unchanged, so the whole page is compared
      // and not just the turned part.
      const bool in = x >= r.x0 && x < r.x1 && y >= r.y0 && y < r.y1;
      RGBA want = in ? m.get(r.x0 + r.x1 - 1 - x, r.y0 + r.y1 - 1 - y) : m.get(x, y);
      ASSERT_EQ(out.get(x, y), want) << x << "," << y;
    }
  // Start from fresh parameters, or the half turn would still apply beneath the flip. The flip
  // mirrors columns only: column 8 takes column 40 of the same row.
  p = WarpParams{};
  p.flipX = true;
  out = warp(m, p, sel.get(), r);
  EXPECT_EQ(out.get(r.x0, r.y0), m.get(r.x1 - 1, r.y0));
}

TEST_F(ToolsPixels, OffsetStretchAndBendMoveTheLookup) {
  const Image m = box(20, 20, 30, 30, red);
  WarpParams p;
  // Each output pixel looks up its source by going back along the offset: (25, 17) reads (25 - 5,
  // 17 + 3) = (20, 20), the square's first pixel, while (20, 20) now reads (15, 23), which is
  // empty.
  p.warpX = 5;
  p.warpY = -3;
  Image out = warp(m, p, nullptr, {0, 0, 64, 48});
  EXPECT_EQ(out.get(25, 17), red);
  EXPECT_EQ(out.get(20, 20), RGBA{});  // the old place is cleared
  p = WarpParams{};
  // The lookup halves the distance from the centre: x 8 reads 32 - 24 / 2 = 20, the square's first
  // column, x 7 reads 19.5 and misses it, and x 27 reads 29.5, still in the last column.
  p.stretchX = 200;  // twice as wide about the centre x 32
  out = warp(m, p, nullptr, {0, 0, 64, 48});
  EXPECT_EQ(out.get(8, 25), red);
  EXPECT_EQ(out.get(7, 25), RGBA{});
  EXPECT_EQ(out.get(27, 25), red);
  p = WarpParams{};
  p.bendX = 4;  // at the centre the lookup moves 4 px left: the square shows 4 px right
  // The bar spans the full height so that row 24, where the bend is strongest, and row 0, where
  // there is none, can be compared on the same columns 30 to 33.
  Image bent = warp(box(30, 0, 34, 48, red), p, nullptr, {0, 0, 64, 48});
  EXPECT_EQ(bent.get(34, 24), red);
  EXPECT_EQ(bent.get(30, 0), red);  // no bend at the edge
}

// The transform pixel by pixel as written out: the selected pixels taken
// out, then each canvas pixel looks its source up through the inverse map.
Image warpByTheFormula(const Image& m, const WarpParams& p, const Mask* sel, IRect r) {
  const Image P = selectionPixels(m, sel, r);
  Image O = clearPart(m, sel);
  const int w = P.w, h = P.h;
  if (w <= 0 || h <= 0) return O;
  const double cx = r.x0 + w / 2.0 + p.warpX, cy = r.y0 + h / 2.0 + p.warpY;
  const double a = p.spin * M_PI / 180, s = std::sin(a), c = std::cos(a);
  double kx = 100.0 / std::clamp(p.stretchX, 5, 300), ky = 100.0 / std::clamp(p.stretchY, 5, 300);
  if (p.flipX) kx = -kx;
  if (p.flipY) ky = -ky;
  for (int y = 0; y < O.h; y++)
    for (int x = 0; x < O.w; x++) {
      const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
      const double u = (dx * c + dy * s) * kx, v = (-(dx * s) + dy * c) * ky;
      const double influence = std::max(0.0, 1 - std::abs(2 * u / w)) * std::max(0.0, 1 - std::abs(2 * v / h));
      const double U = u + w / 2.0 - p.bendX * influence, V = v + h / 2.0 - p.bendY * influence;
      if (!(U >= 0 && U < w && V >= 0 && V < h)) continue;
      const uint8_t* src = P.at(int(U), int(V));
      uint8_t* d = O.at(x, y);
      for (int k = 0; k < 4; k++) d[k] = uint8_t(std::min<uint32_t>(255, src[k] + (d[k] * (255u - src[3]) + 127) / 255));
    }
  return O;
}

TEST_F(ToolsPixels, TransformEqualsTheFormulaAtEveryPixel) {
  Image m = pattern(64, 48);
  for (int x = 0; x < 64; x += 3) m.set(x, 7, {30, 20, 10, 90});  // half-covered pixels too
  auto soft = rectMask(5, 4, 50, 40, 140);
  struct Case {
    WarpParams p;
    bool selected;
    IRect r;
  };
  const Case cases[] = {
      {{}, false, {0, 0, 64, 48}},
      {{.spin = 30, .bendY = 7}, false, {0, 0, 64, 48}},
      {{.warpX = -9, .warpY = 4, .stretchX = 140, .stretchY = 60, .spin = 277}, false, {0, 0, 64, 48}},
      {{.stretchX = 5, .stretchY = 300, .spin = 90, .bendX = -100}, false, {0, 0, 64, 48}},
      {{.spin = 180, .flipX = true}, true, {8, 6, 41, 30}},
      {{.warpX = 20, .stretchX = 300, .spin = 45, .bendX = 12, .bendY = -30, .flipY = true}, true, {5, 4, 50, 40}},
      {{.warpY = -60}, true, {5, 4, 50, 40}},
      {{.spin = 13}, false, {-10, -5, 70, 60}},  // a box past the canvas
  };
  for (const Case& k : cases) {
    const Mask* sel = k.selected ? soft.get() : nullptr;
    const Image want = warpByTheFormula(m, k.p, sel, k.r);
    ASSERT_EQ(warp(m, k.p, sel, k.r), want) << "spin " << k.p.spin << " bend " << k.p.bendX << "," << k.p.bendY;
    Image reused = pattern(64, 48);  // every pixel of a reused image is written
    warpInto(m, k.p, sel, k.r, reused);
    ASSERT_EQ(reused, want);
  }
}

// The popup's preview skips what cannot meet ink and leaves what it knows
// is clear: frame after frame, on a layer of a few lines, it stays the
// formula, with and without a selection and when the layer changes.
TEST_F(ToolsPixels, PreviewFramesOfSparseInkEqualTheFormulaAsTheSlidersMove) {
  auto layer = std::make_shared<Image>(300, 200);
  for (int i = 0; i < 150; i++) layer->set(40 + i, 30 + i / 2, red), layer->set(200, 20 + i / 3, halfGreen);
  for (auto [x, y] : {std::pair{0, 0}, {299, 199}, {299, 0}, {0, 199}, {150, 100}}) layer->set(x, y, blue);
  auto soft = std::make_shared<Mask>(300, 200);
  for (int y = 10; y < 180; y++)
    for (int x = 20; x < 260; x++) soft->at(x, y) = 150;
  const IRect page{0, 0, 300, 200}, box{20, 10, 260, 180};
  for (int f = 0; f < 30; f++) {
    WarpParams& p = warping.params;
    p = {.warpX = f * 3 - 40, .warpY = 10 - f, .stretchX = 50 + f * 9, .stretchY = 140 - f * 4, .spin = f * 23 - 180,
         .bendX = f % 3 ? 0 : 60, .bendY = -f * 3, .flipX = f % 4 == 1, .flipY = f % 5 == 2};
    if (f == 22) {  // drawn on in place: a new revision
      for (int x = 0; x < 300; x++) layer->set(x, 190, blue);
      changed();
    }
    const bool selected = f % 7 == 6;
    const Mask* sel = selected ? soft.get() : nullptr;
    const IRect r = selected ? box : page;
    ASSERT_EQ(*warpPreview(layer, sel, r), warpByTheFormula(*layer, p, sel, r)) << "frame " << f;
  }
  resetWarp();
}

// With the popup open the page shows the current layer through the
// transform, whichever way it is drawn: onto the page by the workers as they
// warp it, or through the preview's image (a selection, a mask, a layer
// clipped to it, another mode), on one thread and on several.
TEST_F(ToolsPixels, PagesWithThePreviewEqualThePageWithTheLayerTransformed) {
  const int64_t below = d().Order[0], current = d().Order[1], above = d().Order[2];
  put(pattern(64, 48), below);
  Image ink = box(10, 8, 40, 30, halfGreen);
  for (int x = 0; x < 64; x++) ink.set(x, x * 3 / 4, red);
  put(ink, current);
  put(box(30, 20, 60, 44, blue), above);
  engine.layer = current;
  const std::pair<const char*, std::function<void()>> cases[] = {
      {"plain", [] {}},
      {"opacity", [&] { d().Opacity[current] = 60; }},
      {"hidden below, multiply above", [&] { d().Hidden[below] = true, d().Mix[above] = 1; }},
      {"the layer's own mode", [&] { d().Mix[current] = 3; }},
      {"clipped above", [&] { d().Clip[above] = true; }},
      {"clipped itself", [&] { d().Clip[current] = true; }},
      {"masked", [&] {
         markSelection(rectMask(5, 5, 50, 40));
         setMask("mask");
       }},
      {"selected", [&] { markSelection(rectMask(12, 6, 44, 36, 200)); }},
  };
  for (const auto& [name, set] : cases) {
    const Doc kept = d();
    set();
    for (int workers : {1, 3}) {
      setWorkerCount(workers);
      for (int spin : {0, 35, 200}) {
        warping.params = {.warpX = 4, .stretchX = 130, .spin = spin, .bendY = 9};
        const SelectionState& s = engine.selection;
        const IRect r = s.sel ? s.region : IRect{0, 0, 64, 48};
        const ImageRef layer = engine.layers[size_t(current)][0];
        engine.layers[size_t(current)][0] =
            std::make_shared<Image>(warpByTheFormula(*layer, warping.params, s.sel.get(), r));
        const Image want = page();
        engine.layers[size_t(current)][0] = layer;
        warping.preview = true;
        const Image got = page();
        warping.preview = false;
        ASSERT_EQ(got, want) << name << ", " << workers << " workers, spin " << spin;
      }
    }
    setWorkerCount(0);
    markSelection(nullptr);
    d() = kept;
    engine.masks[size_t(current)] = nullptr;
  }
  resetWarp();
}

TEST_F(ToolsPixels, StretchAtAndBeyondTheSliderEndsStaysFinite) {
  const Image m = pattern(64, 48);
  // The stretch divides the distance in the lookup, so 0 would divide by zero and -40 would mirror
  // the picture unless the value is limited first. 5 and 300 are the slider ends. Only the output
  // size is checked here; the comparison below covers the low limit.
  for (int s : {5, 300, 0, -40, 100000}) {
    WarpParams p;
    p.stretchX = p.stretchY = s;
    Image out = warp(m, p, nullptr, {0, 0, 64, 48});
    EXPECT_EQ(out.w, 64) << s;
    EXPECT_EQ(out.h, 48) << s;
  }
  WarpParams p;
  p.stretchX = 0;  // read as the 5 % end
  WarpParams q;
  q.stretchX = 5;
  EXPECT_EQ(warp(m, p, nullptr, {0, 0, 64, 48}), warp(m, q, nullptr, {0, 0, 64, 48}));
}

TEST_F(ToolsPixels, ClearAndCutRefuseLockedAndEmptyLayers) {
  EXPECT_FALSE(canWarp());  // layer 2 holds nothing
  // A refusal has to come before the checkpoint, otherwise undo would gain a step that changes
  // nothing.
  EXPECT_EQ(checkpointsOf([] { alter("remove"); }), 0u);
  EXPECT_FALSE(copySelection(false));
  put(box(0, 0, 64, 48, red), 2);
  d().Protect[2] = true;
  EXPECT_FALSE(canWarp());
  EXPECT_TRUE(copySelection(false));  // a locked layer may still be copied
  EXPECT_EQ(checkpointsOf([] { alter("remove"); }), 0u);
  EXPECT_EQ(frame0(2).get(0, 0), red);
}

TEST_F(ToolsPixels, AlterWorksThroughThePlacementAndRasterisesEveryFrame) {
  // With wig at 3 the line gives layer 2 a frame 1 image of its own, as asserted below. It goes
  // back to 0 at once so that later strokes are not affected.
  engine.wig = 3;
  line(10, 10, 50, 40);
  engine.wig = 0;
  d().Place[2] = Placement{6, 2, 0};
  ASSERT_TRUE(engine.layers[2][1]);
  const Image before = page();
  markSelection(rectMask(0, 0, 30, 48));
  EXPECT_EQ(checkpointsOf([] { alter("remove"); }), 1u);
  // The offset is now baked into the pixels, so the placement must return to its default or the
  // layer would be shifted twice. The line's own stroke is gone too: a single stroke remains,
  // holding one image per variant.
  EXPECT_EQ(d().Place[2], Placement{});
  ASSERT_EQ(strokesOn(2), 1u);
  EXPECT_EQ(d().Strokes.back().Variants.size(), 3u);
  Image after = page();
  // The selection is given in canvas pixels although the layer is shifted by 6. Its right edge is
  // exclusive, so everything from canvas x 30 on must look as before.
  for (int y = 0; y < 48; y++)
    for (int x = 30; x < 64; x++) ASSERT_EQ(after.get(x, y), before.get(x, y));
  for (int f = 1; f < kFrames; f++) EXPECT_TRUE(engine.layers[2][size_t(f)]);
  expectReplayed();
}

TEST_F(ToolsPixels, PasteShrinksToFitAndNeverEnlarges) {
  start(1000, 1000);
  ASSERT_TRUE(paste(Image(4000, 1000), "Portapapeles"));
  // 4000 x 1000 is limited by its width: a quarter gives 1000 x 250, and (1000 - 250) / 2 = 375 is
  // the top margin. The 10 x 10 picture keeps its size and is only centred.
  EXPECT_EQ(fitBox(4000, 1000, false), (IRect{0, 375, 1000, 625}));
  EXPECT_EQ(fitBox(10, 10, false), (IRect{495, 495, 505, 505}));
  start(64, 48);
  Image small = pattern(10, 6);
  const size_t cps = checkpointsOf([&] { ASSERT_TRUE(paste(small, "Copia")); });
  EXPECT_EQ(cps, 1u);  // its "add"; the placement popup takes the other
  EXPECT_EQ(d().Names[size_t(engine.layer)], "Copia");
  // The 10 x 6 picture is centred on 64 x 48 at ((64 - 10) / 2, (48 - 6) / 2) = (27, 21), so its
  // last pixel lands on (36, 26) and x 26 stays empty.
  EXPECT_EQ(frame0(engine.layer).get(27, 21), small.get(0, 0));
  EXPECT_EQ(frame0(engine.layer).get(36, 26), small.get(9, 5));
  EXPECT_EQ(frame0(engine.layer).get(26, 21), RGBA{});
  expectReplayed();
}

TEST_F(ToolsPixels, PasteAtTheLayerLimitAddsNothing) {
  while (d().Count < maxLayers()) manage("add");
  // Kept to compare the whole stroke list afterwards, since a refused paste must not leave a
  // stroke without a layer.
  const Slice<Stroke> strokes = d().Strokes;
  EXPECT_EQ(checkpointsOf([] { EXPECT_FALSE(paste(pattern(4, 4), "Portapapeles")); }), 0u);
  EXPECT_EQ(engine.message, "Límite de capas para este tamaño");
  EXPECT_TRUE(d().Strokes == strokes);
}

TEST_F(ToolsPixels, ImportedPicturesFitThePageEnlargedOrReduced) {
  start(800, 600);
  // Here small pictures grow as well: 100 x 100 is limited by the height 600, becomes 600 x 600
  // and leaves 100 px on either side.
  EXPECT_EQ(fitBox(100, 100, true), (IRect{100, 0, 700, 600}));
  EXPECT_EQ(fitBox(4000, 1000, true), (IRect{0, 200, 800, 400}));
  // The factor 800 / 1500 has no exact binary form, so multiplying and truncating could give 799.
  // The limiting side must come out at 800.
  EXPECT_EQ(fitBox(1500, 1000, true).dx(), 800);  // the limiting side fills the page exactly
  // The process id keeps test processes running at the same time from writing to the same file.
  const std::string path = ::testing::TempDir() + "tarn-import-" + std::to_string(getpid()) + ".png";
  ByteVec png = codec::encodePng(pattern(100, 100));
  ASSERT_FALSE(atomicWrite(path, png));
  // photoLayer returns an error value, so false means success.
  EXPECT_EQ(checkpointsOf([&] { EXPECT_FALSE(photoLayer(path)); }), 1u);
  EXPECT_EQ(d().Names[size_t(engine.layer)], "Recorte");
  EXPECT_EQ(frame0(engine.layer).get(99, 300), RGBA{});
  EXPECT_NE(frame0(engine.layer).get(100, 300).A, 0);
  expectReplayed();
  while (d().Count < maxLayers()) manage("add");
  const Slice<Stroke> strokes = d().Strokes;
  const std::string status = engine.message;
  // At the layer limit the reason is returned to the caller and the status message is left alone,
  // unlike paste, which sets engine.message itself.
  EXPECT_EQ(photoLayer(path), Err("No queda espacio para otra capa"));
  EXPECT_TRUE(d().Strokes == strokes);
  EXPECT_EQ(engine.message, status);
  EXPECT_EQ(photoLayer(path + ".missing").msg.empty(), false);
  std::remove(path.c_str());
}

TEST_F(ToolsPixels, CanvasExtendKeepsTheContentCentred) {
  start(1000, 800);
  put(box(0, 0, 1, 1, red), 2);
  const Image before = page();
  size_t cps = checkpointsOf([] { EXPECT_TRUE(resizeTo("1200x1600", false)); });
  EXPECT_EQ(cps, 1u);
  EXPECT_EQ(d().W, 1200);
  EXPECT_EQ(d().H, 1600);
  // The extra 200 columns and 800 rows are split evenly, so old pixel (0, 0) moves to (100, 400).
  EXPECT_EQ(frame0(2).get(100, 400), red);
  EXPECT_EQ(frame0(2).get(99, 400), RGBA{});
  EXPECT_EQ(engine.message, "Lienzo ajustado");
  expectReplayed();
  undo();
  EXPECT_EQ(d().W, 1000);
  EXPECT_TRUE(page() == before);
}

TEST_F(ToolsPixels, CanvasScaleCropAndTheirMasksAndBase) {
  put(box(0, 0, 32, 24, red), 1);
  d().Mask[1] = Bytes(codec::encodeMaskPng(*rectMask(0, 0, 16, 48)));
  setbase(box(0, 0, 64, 48, blue));
  EXPECT_TRUE(resizeCanvas(128, 96, {}, true));
  // Doubling turns the 32 x 24 box into 64 x 48. The samples stay 4 px from its corner, clear of
  // any blending at the edge. The mask now hides x 32 and beyond, yet (60, 44) is still red
  // because the layer image holds the unmasked pixels.
  EXPECT_EQ(frame0(1).get(60, 44), red);
  EXPECT_EQ(frame0(1).get(68, 52), RGBA{});
  MaskRef mk = layerMask(1);
  ASSERT_TRUE(mk);
  EXPECT_EQ(mk->w, 128);
  EXPECT_EQ(mk->get(30, 10), 255);
  EXPECT_EQ(mk->get(34, 10), 0);
  // The base exists twice, as the live image and encoded in the document. Both must take the new
  // size, or a replay from the document would bring back the old one.
  ASSERT_TRUE(engine.base);
  EXPECT_EQ(engine.base->w, 128);
  auto stored = decode(d().Base);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->w, 128);
  expectReplayed();

  markSelection(rectMask(10, 20, 40, 40));
  // The crop moves canvas (10, 20) to the origin, which lies inside the doubled box, hence red.
  // The selection has to go because its mask has the size of the old page.
  EXPECT_TRUE(cropToSelection());
  EXPECT_EQ(d().W, 30);
  EXPECT_EQ(d().H, 20);
  EXPECT_FALSE(engine.selection.sel);
  EXPECT_EQ(frame0(1).get(0, 0), red);
  expectReplayed();
}

TEST_F(ToolsPixels, CanvasRefusalsTakeNoCheckpoint) {
  // Two kinds of refusal: text that parses but is out of range gets the first message, text that
  // does not parse gets the example. The twenty-digit number does not fit 64 bits, so it counts as
  // unreadable and not as too large.
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"15x100", "Tamaño o número de capas inválido"},   {"100x4097", "Tamaño o número de capas inválido"},
      {"-64x48", "Tamaño o número de capas inválido"},   {"0x0", "Tamaño o número de capas inválido"},
      {"1200", "Ejemplo 1200x1600"},                     {"axb", "Ejemplo 1200x1600"},
      {"12x34x5", "Ejemplo 1200x1600"},                  {"", "Ejemplo 1200x1600"},
      {"99999999999999999999x5", "Ejemplo 1200x1600"},
  };
  for (const Case& c : cases) {
    engine.message.clear();
    EXPECT_EQ(checkpointsOf([&] { EXPECT_FALSE(resizeTo(c.text, false)); }), 0u) << c.text;
    EXPECT_EQ(engine.message, c.message) << c.text;
  }
  EXPECT_EQ(checkpointsOf([] { EXPECT_FALSE(cropToSelection()); }), 0u);
  EXPECT_EQ(engine.message, "Primero selecciona un área");
  // More layers than the new size allows.
  start(64, 48);
  while (d().Count < 4) manage("add");
  // Each side is allowed on its own, but a page this large cannot hold four layers, so the layer
  // count refuses it.
  EXPECT_EQ(checkpointsOf([] { EXPECT_FALSE(resizeCanvas(4096, 4096, {0, 0, 4096, 4096}, false)); }), 0u);
  EXPECT_EQ(d().W, 64);
}

TEST_F(ToolsPixels, SizeTextIgnoresSpacesAndLetterCase) {
  EXPECT_EQ(parseSize("800 X 600"), (std::pair<int64_t, int64_t>{800, 600}));
  EXPECT_EQ(parseSize(" 1200x1600 "), (std::pair<int64_t, int64_t>{1200, 1600}));
  // Signs are accepted here because parsing does not judge the range; resizeTo refuses negative
  // sizes later with its own message.
  EXPECT_EQ(parseSize("-5x+7"), (std::pair<int64_t, int64_t>{-5, 7}));
  EXPECT_FALSE(parseSize("800 by 600"));
}

// A layer clipped to the upper layer, above it: slot 3, over the whole page
// in a colour of its own.
void clippedAbove() {
  engine.layer = 2;
  manage("add");
  ToolsTest::put(ToolsTest::box(0, 0, 64, 48, RGBA{0, 150, 150, 255}), engine.layer);
  d().Clip[size_t(engine.layer)] = true;
}

// The page looks the same before and after a merge, whatever the two layers
// carry: a mask on the lower layer, a clipped upper layer, a blend mode
// around them, half opacity, a placement, a layer clipped to the upper one.
TEST_F(ToolsPixels, MergeKeepsThePageAsItLooked) {
  struct Case {
    const char* name;
    std::function<void()> setup;
    int tolerance;  // opacity goes through one more rounding step
  } cases[] = {
      {"masked lower", [] { d().Mask[1] = Bytes(codec::encodeMaskPng(*rectMask(0, 0, 32, 48))); }, 0},
      {"masked upper", [] { d().Mask[2] = Bytes(codec::encodeMaskPng(*rectMask(0, 0, 40, 30, 90))); }, 0},
      {"clipped upper", [] { d().Clip[2] = true; }, 0},
      {"blended below", [] { d().Mix[0] = 1; }, 0},
      {"blended above", [] { manage("add"); put(box(0, 0, 64, 48, halfGreen), engine.layer); d().Mix[size_t(engine.layer)] = 2; }, 0},
      {"half-opaque lower", [] { d().Opacity[1] = 50; }, 2},
      {"half-opaque upper", [] { d().Opacity[2] = 50; }, 2},
      {"placed", [] { d().Place[1] = Placement{8, 4, 0}; d().Place[2] = Placement{-5, 3, 150}; }, 0},
      {"all at once",
       [] {
         d().Mask[1] = Bytes(codec::encodeMaskPng(*rectMask(10, 0, 64, 40, 200)));
         d().Clip[2] = true;
         d().Opacity[1] = 70;
         d().Place[2] = Placement{3, 3, 80};
       },
       2},
      {"clipped layer above", clippedAbove, 0},
      {"clipped layer above, moved, masked, blended, half-opaque upper",
       [] {
         d().Opacity[2] = 50;
         clippedAbove();
         const size_t c = size_t(engine.layer);
         d().Place[c] = Placement{-6, 4, 120};
         d().Mask[c] = Bytes(codec::encodeMaskPng(*rectMask(0, 0, 50, 30, 180)));
         d().Mix[c] = 1;
         d().Opacity[c] = 80;
       },
       2},
      {"two clipped layers above",
       [] {
         clippedAbove();
         manage("add");
         put(box(30, 0, 64, 48, red), engine.layer);
         d().Clip[size_t(engine.layer)] = true;
       },
       0},
      {"clipped upper and a clipped layer above it",
       [] {
         d().Clip[2] = true;
         clippedAbove();
       },
       0},
      {"clipped layer above an empty upper layer",
       [] {
         d().Strokes = strokesWithout(d().Strokes, 2);
         engine.layers[2].fill(nullptr);
         clippedAbove();
       },
       0},
  };
  for (const Case& c : cases) {
    start(64, 48);
    put(box(0, 0, 64, 48, blue), 0);
    put(box(4, 4, 44, 34, red), 1);
    put(box(20, 10, 60, 44, halfGreen), 2);
    c.setup();
    engine.layer = 2;
    const Image before = page();
    ASSERT_EQ(checkpointsOf(alphaMerge), 1u) << c.name << ": " << engine.message;
    const Image after = page();
    int worst = 0;
    for (size_t i = 0; i < after.px.size(); i++) worst = std::max(worst, std::abs(after.px[i] - before.px[i]));
    EXPECT_LE(worst, c.tolerance) << c.name;
    expectReplayed();
    undo();
    EXPECT_TRUE(page() == before) << c.name << ": undone";
  }
}

TEST_F(ToolsPixels, BucketOnAMovedLayerFillsOnlyUnderTheSelection) {
  fillSettings.sampleAll = false;
  d().Place[2] = Placement{10, 0, 0};  // the layer shows 10 px to the right
  markSelection(rectMask(20, 0, 40, 48));
  // fill takes layer pixels while the selection is in canvas pixels. With the layer shifted by 10,
  // layer x 35 lies at canvas x 45, beyond the selection's end at 40, and the refused fill must
  // not even create an image.
  fill(35, 5);  // shown at x 45, outside the selection: nothing
  EXPECT_FALSE(engine.layers[2][0]);
  fill(15, 5);  // a layer pixel; the selection covers layer x 10..29
  ASSERT_TRUE(engine.layers[2][0]);
  for (int lx = 0; lx < 64; lx++) EXPECT_EQ(frame0(2).get(lx, 20).A != 0, lx >= 10 && lx < 30) << lx;
  expectReplayed();
}

// Whatever replay draws goes into the merged pixels: here a caption, whose
// stroke the merge removes.
TEST_F(ToolsPixels, MergeKeepsACaptionsPixels) {
  start(200, 120);
  put(box(0, 0, 200, 120, blue), 1);
  engine.layer = 1;
  placeText("Hola", 20, 40, "Texto");
  ASSERT_EQ(d().Count, 4);
  const Image before = page();
  // Counts the pixels that differ from the corner, to prove that the caption was drawn at all.
  // Without it the comparison at the end would also pass for a page with no text.
  size_t inked = 0;
  for (int y = 0; y < 120; y++)
    for (int x = 0; x < 200; x++) inked += before.get(x, y) != before.get(0, 0);
  ASSERT_GT(inked, 20u);
  alphaMerge();
  for (const Stroke& s : d().Strokes) EXPECT_TRUE(s.Caption.empty());
  expectReplayed();
  EXPECT_TRUE(page() == before);
}
