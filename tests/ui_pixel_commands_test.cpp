// The pixel commands as a person runs them: through the command chain, the
// keys and the popups, with the host's clipboard and dialogs scripted. Each
// change is one checkpoint (paste two), refusals none, and the layers stay a
// replay of the strokes.
#include "ui_app_fixture.h"

#include <filesystem>

#include "codec/codec.h"
#include "codec_fixtures.h"
#include "engine/compose.h"
#include "engine/history_state.h"
#include "engine/replay.h"
#include "project/history.h"
#include "engine/warp.h"
#include "project/project_file.h"
#include "tools/fill.h"
#include "tools/layers.h"
#include "tools/paste.h"
#include "tools/selection.h"
#include "ui/keys.h"
#include "ui/menus.h"
#include "ui/new_project.h"
#include "ui/pixel_ui.h"
#include "ui/screen_state.h"
#include "ui/studio.h"

using namespace tarn;
namespace fs = std::filesystem;

namespace {

// Fully opaque, so premultiplying leaves it unchanged and it can be compared directly with pixels
// read from a layer, the clipboard copy or the page.
constexpr RGBA red{200, 0, 0, 255};

// A reference to the live document, so writing through it changes the engine's state.
Doc& d() { return engine.doc; }

// Draws frame 0 of the document into a new image, so a result kept from before a command can be
// compared with one taken after it. An open transform's preview is not part of it.
Image page() {
  Image im;
  render(im, 0);
  return im;
}

// Starts each test with a page of 64 by 48 and one red rectangle on layer 2, and replaces the
// host's clipboard with a byte buffer.
struct UiPixels : UiAppTest {
  ByteVec board;  // the system clipboard's CF_DIBV5 bytes
  std::string dir;

  void SetUp() override {
    UiAppTest::SetUp();
    screen.intro = false;
    form.open = false;
    // Copies are written to the same buffer that pastes read from, so a copy can be pasted back. A
    // request for another format gets no bytes, as if the clipboard lacked it.
    host.readClipboard = [this](int f) -> Result<ByteVec> { return f == kClipDibV5 ? board : ByteVec(); };
    host.writeClipboard = [this](const ByteVec& b) {
      board = b;
      return Err();
    };
    dir = testFolder("tarn-pixels").string();
    // The folder's name is fixed, so files left by an earlier run that broke off are removed
    // first.
    fs::remove_all(dir);
    fs::create_directories(dir);
    start(64, 48);
    Image im(64, 48);
    // The ink covers x 10 to 39 and y 8 to 29; the tests pick their pixels inside or just outside
    // these bounds.
    for (int y = 8; y < 30; y++)
      for (int x = 10; x < 40; x++) im.set(x, y, red);
    d().Strokes.push_back(rasterStroke(im, 2));
    // The layers are built from the strokes, so a stroke pushed straight into the document shows
    // only after a replay.
    replayAll();
  }
  void TearDown() override {
    fs::remove_all(dir);
    UiAppTest::TearDown();
  }
  // Writes the bytes into the test's folder and gives back the full path. atomicWrite returns an
  // error value that is false on success.
  std::string file(const std::string& name, const ByteVec& bytes) {
    std::string p = dir + "/" + name;
    EXPECT_FALSE(atomicWrite(p, bytes));
    return p;
  }
  // Counts the checkpoints that f adds. The difference is unsigned, so an f that shortens the
  // history would give a huge number; undo stays outside of it.
  size_t checkpointsOf(const std::function<void()>& f) {
    size_t before = hist.history.size();
    f();
    return hist.history.size() - before;
  }
  // The frame images equal a rebuild from the strokes.
  static void expectReplayed() {
    // The images are copied by value before the replay, which rebuilds the layers. A frame without
    // an image counts as an empty one on both sides.
    std::vector<Image> live;
    for (auto& fs : engine.layers)
      for (auto& f : fs) live.push_back(f ? *f : Image());
    replayAll();
    size_t i = 0;
    // The index has already moved on when the message is built, hence the i - 1.
    for (auto& fs : engine.layers)
      for (auto& f : fs) ASSERT_TRUE((f ? *f : Image()) == live[i++]) << "slot " << (i - 1) / 4;
  }
  // Marks the pixels from (x0, y0) up to but not including (x1, y1), so select(0, 0, 20, 20)
  // covers 400 of them. There is no clipping: the rectangle has to lie on the page.
  static void select(int x0, int y0, int x1, int y1) {
    auto m = std::make_shared<Mask>(int(d().W), int(d().H));
    for (int y = y0; y < y1; y++)
      for (int x = x0; x < x1; x++) m->at(x, y) = 255;
    markSelection(m);
  }
};

}  // namespace

TEST_F(UiPixels, EachOperationTakesItsCheckpointsAndStaysAReplay) {
  struct Case {
    const char* name;
    std::function<void()> setup;
    std::function<void()> run;
    size_t checkpoints;
    const char* message;  // nullptr: not checked
  } cases[] = {
      {"copy", [] { select(0, 0, 20, 20); }, [] { action("copy"); }, 0, "Copiado"},
      {"copy merged", [] {}, [] { action("merged"); }, 0, "Copiado"},
      {"cut", [] { select(0, 0, 20, 20); }, [] { action("cut"); }, 1, "Copiado"},
      {"cut without a selection", [] {}, [] { action("cut"); }, 1, "Copiado"},
      {"cut a locked layer", [] { d().Protect[2] = true; }, [] { action("cut"); }, 0, "Copiado"},
      {"cut an empty layer", [] { engine.layer = 1; }, [] { action("cut"); }, 0, ""},
      {"clear", [] { select(0, 0, 20, 20); }, [] { action("clearSelected"); }, 1, nullptr},
      {"clear without a selection", [] {}, [] { action("clearSelected"); }, 0, nullptr},
      {"Delete key", [] { select(0, 0, 20, 20); }, [] { keyDown(vk::del); }, 1, nullptr},
      {"transform applied", [] { select(5, 5, 30, 30); action("warp"); warping.params.spin = 30; warping.params.bendY = 9; },
       [] { alter("warp"); }, 1, nullptr},
      {"transform on an empty layer", [] { engine.layer = 1; }, [] { action("warp"); }, 0, "Elige una capa visible con tinta"},
      {"transform on a locked layer", [] { d().Protect[2] = true; }, [] { action("warp"); }, 0, "Elige una capa visible con tinta"},
      {"crop", [] { select(4, 4, 40, 30); }, [] { action("crop"); }, 1, "Lienzo ajustado"},
      {"crop without a selection", [] {}, [] { action("crop"); }, 0, "Primero selecciona un área"},
      {"canvas size", [] { action("canvas"); menus.prompt.entry = "100x90"; }, [] { accept(); }, 1, "Lienzo ajustado"},
      {"image scale", [] { action("resize"); menus.prompt.entry = "32 X 24"; }, [] { accept(); }, 1, "Lienzo ajustado"},
      {"canvas size too small", [] { action("canvas"); menus.prompt.entry = "8x8"; }, [] { accept(); }, 0,
       "Tamaño o número de capas inválido"},
      {"canvas size not a size", [] { action("canvas"); menus.prompt.entry = "grande"; }, [] { accept(); }, 0,
       "Ejemplo 1200x1600"},
      {"placement", [] {}, [] { action("place"); }, 1, nullptr},
  };
  for (const Case& c : cases) {
    SetUp();
    c.setup();
    engine.message.clear();
    EXPECT_EQ(checkpointsOf(c.run), c.checkpoints) << c.name;
    if (c.message) {
      EXPECT_EQ(engine.message, c.message) << c.name;
    }
    expectReplayed();
    TearDown();
  }
}

TEST_F(UiPixels, CutTakesThePixelsOutAndTheSelectionWithThem) {
  select(10, 8, 20, 18);
  const Image before = page();
  action("cut");
  // The next lines read through the copy, so the test stops here if there is none.
  ASSERT_TRUE(clip.localClip);
  EXPECT_EQ(clip.localClip->w, 10);
  EXPECT_EQ(clip.localClip->get(0, 0), red);
  EXPECT_FALSE(engine.selection.sel);
  const Image after = page();
  // Both points are on the red ink, but only (12, 10) is inside the selection; (25, 10) has to
  // keep its colour.
  EXPECT_NE(after.get(12, 10), before.get(12, 10));
  EXPECT_EQ(after.get(25, 10), before.get(25, 10));
  // The copy went to the system clipboard as well.
  auto back = parseDib(board, kClipDibV5);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, *clip.localClip);
}

TEST_F(UiPixels, PasteTakesTheSystemImageThenOpensThePlacement) {
  Image other(30, 10);
  for (int x = 0; x < 30; x++) other.set(x, 5, {0, 0, 255, 255});
  board = buildDibV5(other);
  const int64_t count = d().Count;
  // Control goes down before V and up after it, so both the press and the release of V happen with
  // it held.
  EXPECT_EQ(checkpointsOf([] { keyDown(vk::control); keyDown('V'); keyUp('V'); keyUp(vk::control); }), 2u);
  EXPECT_EQ(d().Count, count + 1);
  EXPECT_EQ(d().Names[size_t(engine.layer)], "Portapapeles");
  EXPECT_EQ(kit.popup, "place");
  EXPECT_EQ(d().Place[size_t(engine.layer)].Scale, 100);
  // The image is centred on the page: (64 - 30) / 2 = 17 and (48 - 10) / 2 = 19. Its blue line is
  // row 5, so it starts at (17, 24).
  EXPECT_EQ(engine.layers[size_t(engine.layer)][0]->get(17, 24), (RGBA{0, 0, 255, 255}));
  expectReplayed();
  // The placement popup moves the layer; its one checkpoint covers it.
  renderUI();
  // Taken after the paste's two checkpoints; moving the layer in the popup must add no third.
  const size_t before = hist.history.size();
  // The popup keeps to the lower right corner, but never starts left of 4 or above 58 in a small
  // window.
  const int x = std::max(4, kit.sw - 275), y = std::max(58, kit.sh - 260);
  kit.cursor = {x + 12 + 36 + 5, y + 125};  // ">"
  down(1);
  up();
  EXPECT_EQ(d().Place[size_t(engine.layer)].X, 1);
  EXPECT_EQ(hist.history.size(), before);
  // One undo for each of the paste's two checkpoints brings the layer count back.
  undo();
  undo();
  EXPECT_EQ(d().Count, count);
}

TEST_F(UiPixels, PasteFallsBackToTheOwnCopyAndRefusesBadBitmaps) {
  select(10, 8, 14, 12);
  action("copy");
  // With nothing on the system clipboard the paste takes the own copy, and the layer's name tells
  // the two sources apart.
  board.clear();
  action("paste");
  EXPECT_EQ(d().Names[size_t(engine.layer)], "Copia");
  kit.popup.clear();
  // Bitmaps the reader refuses: too wide, too many pixels, 16 bits a pixel,
  // a header cut short, pixels cut short. The own copy is pasted instead; without one, the
  // message box says why and nothing changes.
  auto header = [](int w, int h, int bpp) {
    ByteVec b(124 + 64, 0);
    b[0] = 124;
    for (int i = 0; i < 4; i++) b[size_t(4 + i)] = uint8_t(uint32_t(w) >> (8 * i)), b[size_t(8 + i)] = uint8_t(uint32_t(h) >> (8 * i));
    b[12] = 1;
    b[14] = uint8_t(bpp);
    return b;
  };
  for (ByteVec bad : {header(8193, 1, 32), header(5000, 5000, 32), header(4, 4, 16), ByteVec(20, 1), header(5, -4, 32)}) {
    board = bad;
    // Without this the paste would fall back to the own copy and no message box would appear.
    clip.localClip.reset();
    boxes.clear();
    const Slice<Stroke> strokes = d().Strokes;
    EXPECT_EQ(checkpointsOf([] { action("paste"); }), 0u);
    EXPECT_TRUE(d().Strokes == strokes);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].first, kClipNoBitmap);
  }
}

TEST_F(UiPixels, TransformPreviewShowsOnlyOnTheCanvasWhileThePopupIsOpen) {
  const Image before = page();
  action("warp");
  ASSERT_EQ(kit.popup, "warp");
  // Moves the ink 7 px to the right, so its last column goes from 39 to 46 and (45, 10), empty
  // before, turns red in the preview.
  warping.params.warpX = 7;
  renderUI();
  const Image preview = screen.composite;
  EXPECT_NE(preview, before);
  EXPECT_EQ(preview.get(45, 10), red);
  EXPECT_EQ(page(), before);  // the page itself is unchanged until "Aplicar"
  EXPECT_EQ(d().Strokes.size(), 1u);
  keyDown(vk::escape);  // closes the popup
  renderUI();
  EXPECT_EQ(screen.composite, before);
  action("warp");
  EXPECT_EQ(warping.params.warpX, 0);  // reset on opening
  warping.params.warpX = 7;
  renderUI();
  kit.cursor = {kit.sw - 141 + 10, 355};  // "Aplicar"
  // Only applying takes a checkpoint; opening, previewing and closing with Escape leave the
  // history alone. The page then equals the earlier preview, since the same 7 was set again.
  EXPECT_EQ(checkpointsOf([] { down(1); up(); }), 1u);
  EXPECT_TRUE(kit.popup.empty());
  EXPECT_EQ(page(), preview);
  expectReplayed();
}

TEST_F(UiPixels, DroppedImagesOfEveryFormatBecomeLayers) {
  using namespace codec_fixtures;
  // The same 7 by 5 pixels with alpha feed every file but the GIF. The PNG and JPEG encoders take
  // them premultiplied, the other writers as they are. The GIF is 6 by 5, hence its 30 indices.
  auto px = samplePixels(7, 5, true);
  const std::pair<const char*, ByteVec> files[] = {
      {"a.png", codec::encodePng(premultiplied(7, 5, px))},
      {"a.jpg", codec::encodeJpeg(premultiplied(7, 5, px), 80)},
      {"a.gif", writeGif(6, 5, {{0, 0, 0}, {255, 0, 0}}, {{0, 0, 6, 5, false, -1, std::vector<uint8_t>(30, 1)}})},
      {"a.tif", writeTiff({7, 5, 4, 8, PHOTOMETRIC_RGB, COMPRESSION_NONE, EXTRASAMPLE_UNASSALPHA, false, {}, straightBytes(px)})},
      {"a.webp", writeWebpLossless(7, 5, px)},
      {"a.psd", writePsd({7, 5, 4, 8, 3, 0, {}, {}, {}, psdPlanes(px, 4)})},
  };
  std::vector<std::string> paths;
  for (auto& [name, bytes] : files) paths.push_back(file(name, bytes));
  const int64_t count = d().Count;
  // All six go in one drop, and the layer count has to rise by one for each file.
  dropFiles(paths);
  EXPECT_NE(engine.message, "No se pudo importar");
  EXPECT_EQ(d().Count, count + int64_t(paths.size()));
  EXPECT_EQ(d().Names[size_t(engine.layer)], "Recorte");
  expectReplayed();
}

TEST_F(UiPixels, BadDropsSayTheyCouldNotImportAndLoseNothing) {
  using namespace codec_fixtures;
  // One row of 10001 pixels is refused for its width, the next image for its area: 6000 by 6000 is
  // 36 million pixels, though at one bit each a row takes just 750 bytes.
  ByteVec huge = writePng({10001, 1, PNG_COLOR_TYPE_GRAY, 8, false, {}, {}, -1, ByteVec(10001, 7)});
  ByteVec bigArea = writePng({6000, 6000, PNG_COLOR_TYPE_GRAY, 1, false, {}, {}, -1, ByteVec(750 * 6000, 0)});
  const std::string bad[] = {
      file("huge.png", huge),
      file("area.png", bigArea),
      file("text.png", ByteVec{'h', 'i'}),
      dir + "/missing.png",
      dir + "/\xff\xfe bad name.png",  // a path that is not UTF-8
  };
  for (const std::string& p : bad) {
    const Slice<Stroke> strokes = d().Strokes;
    const int64_t count = d().Count;
    // Cleared in each round, so the message of the previous bad file cannot stand in for this
    // one's.
    engine.message.clear();
    // A good image follows the bad one in the same drop, so an unchanged layer count shows that it
    // was not read any more.
    dropFiles({p, file("after.png", codec::encodePng(Image(3, 3)))});
    EXPECT_EQ(engine.message, "No se pudo importar") << p;
    EXPECT_EQ(d().Count, count) << p;  // the drop stops at the first failure
    EXPECT_TRUE(d().Strokes == strokes) << p;
  }
}

TEST_F(UiPixels, PhotoOpensThePlacementAndTextureSetsTheBucket) {
  // Each path pushed here answers one file dialog, and a dialog that finds no answer left counts
  // as cancelled.
  chosen.push_back(file("p.png", codec::encodePng(Image(8, 8))));
  command("photo");
  EXPECT_EQ(dialogKinds.back(), "base:open");
  EXPECT_EQ(d().Names[size_t(engine.layer)], "Recorte");
  EXPECT_EQ(kit.popup, "place");
  kit.popup.clear();
  chosen.push_back(dir + "/none.png");
  command("photo");
  // A file that cannot be opened brings up one error box. The boxes add up over the test: 1 here,
  // 2 after the text file chosen as a texture, and still 2 after the cancelled dialog.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].second, kAskError);

  chosen.push_back(file("t.png", codec::encodePng(Image(4, 4))));
  command("texture");
  EXPECT_EQ(dialogKinds.back(), "base:open");
  // A loaded texture also switches the bucket to pattern 3, so the next fill uses it without a
  // further choice.
  EXPECT_EQ(fillSettings.pattern, 3);
  EXPECT_TRUE(fillSettings.texture);
  chosen.push_back(file("t.txt", ByteVec{'n', 'o'}));
  command("texture");
  EXPECT_EQ(boxes.size(), 2u);
  command("texture");  // cancelled: nothing
  EXPECT_EQ(boxes.size(), 2u);
}
