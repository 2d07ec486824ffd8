// The stationery: stock nibs, choosing them, the user's library, brush
// files, bitmap tips and the calibration trace.
#include <filesystem>

#include "codec/codec.h"
#include "engine/stationery.h"
#include "project/brush_file.h"
#include "project_fixture.h"
#include "ui/drops.h"
#include "ui/input_state.h"
#include "ui/menus.h"
#include "ui/new_project.h"
#include "ui/screen_state.h"
#include "ui/studio.h"
#include "ui/studio_sets.h"
#include "ui_app_fixture.h"

using namespace tarn;
namespace fs = std::filesystem;

namespace {

// Works the nib library through actions, clicks and drops, and checks the current nib, the bank
// and the message boxes. Files are made in a temporary folder and handed over through chosen, the
// queue the file dialogs answer from. Choosing a nib with useNib() spreads its settings into the
// engine; saving gathers them again, so size and colour changed in between are kept. A brush file
// that is refused gives one box and leaves bank and nib as they were.
struct UiStationery : UiAppTest {
  projtest::TempDir tmp;
  void SetUp() override {
    UiAppTest::SetUp();
    screen.intro = false;
    form.open = false;
  }
  std::string file(const std::string& name, const std::string& text) {
    projtest::writeText(tmp.file(name), text);
    return tmp.file(name);
  }
  std::string brushText(const Nib& n) { return projtest::text(encodeBrush(n)); }
  std::string png(const Image& im) {
    // One name for all tips: a second call overwrites the first image.
    std::string p = tmp.file("tip.png");
    auto b = codec::encodePng(im);
    projtest::writeText(p, std::string(b.begin(), b.end()));
    return p;
  }
};

TEST(StockNibs, TheSixteenPensOfTheCatalogue) {
  // Needed here because this test runs without the fixture.
  resetStationery();
  ASSERT_EQ(stationery.bank.size(), kStockNibs);
  const Nib& dry = stationery.bank[1];
  EXPECT_EQ(dry.Name, "Boli casi seco");
  EXPECT_EQ(dry.Velocity, 42);
  const Nib& marker = stationery.bank[7];
  EXPECT_EQ(marker.Flat, 39);
  EXPECT_EQ(marker.Rotation, -35);
  EXPECT_EQ(marker.Spacing, 12);
  EXPECT_EQ(stationery.bank[6].Tilt, 45);
  EXPECT_EQ(stationery.bank[15].Pigment, (RGBA{23, 20, 40, 255}));
  for (size_t i = 0; i < kStockNibs; i++) {
    EXPECT_EQ(stationery.bank[i].Style, int64_t(i));
    EXPECT_TRUE(valid(stationery.bank[i])) << i;
  }
  EXPECT_EQ(engine.nib, stationery.bank[0]);
}

TEST_F(UiStationery, ChoosingTheSoftEraserErasesAndAnyOtherNibDraws) {
  // useNib() works on engine.nib, so the nib is put there first. Its width goes to engine.size and
  // its pigment to the slot of the current ink.
  engine.nib = stationery.bank[13];
  useNib();
  EXPECT_TRUE(engine.erase && engine.customPen);
  EXPECT_EQ(engine.size, 32);
  EXPECT_EQ(engine.colors[size_t(engine.ink)], (RGBA{68, 68, 68, 255}));
  engine.nib = stationery.bank[4];
  useNib();
  EXPECT_FALSE(engine.erase);
  EXPECT_EQ(engine.tool, 0);
  EXPECT_TRUE(engine.dirty);
}

TEST_F(UiStationery, BrushFilesInAndOut) {
  engine.nib = stationery.bank[5];
  useNib();
  // Changed in the engine and not in the nib; the file must still carry them, as Width 9 and
  // Pigment 1, 2, 3.
  engine.size = 9;
  engine.colors[size_t(engine.ink)] = {1, 2, 3, 255};
  // The extension decides, in upper or lower case: .png is refused, .TBRUSH is taken.
  chosen = {tmp.file("lapiz.png")};
  action("obrush");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].first, "Usa .tbrush");
  chosen = {tmp.file("Lapiz.TBRUSH")};
  action("obrush");
  EXPECT_EQ(boxes.size(), 1u);
  std::string text = projtest::readText(tmp.file("Lapiz.TBRUSH"));
  ASSERT_FALSE(text.empty());
  EXPECT_NE(text.back(), '\n');
  EXPECT_TRUE(text.starts_with("{\"Name\":\"Lápiz 2B\",\"Style\":5,\"Width\":9,"));

  // Read back from the capitalised name: a new library entry, current and in use.
  chosen = {tmp.file("Lapiz.TBRUSH")};
  action("ibrush");
  ASSERT_EQ(stationery.bank.size(), kStockNibs + 1);
  EXPECT_EQ(stationery.nibIndex, 16);
  EXPECT_EQ(engine.nib.Width, 9);
  EXPECT_EQ(engine.nib.Pigment, (RGBA{1, 2, 3, 255}));
  EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(UiStationery, BadBrushFilesAreRefusedAndChangeNothing) {
  Nib wide = stationery.bank[0];
  // Each of these two nibs is a stock one with a single change: a width of 81, and a tip of 100
  // bytes where a tip has 64 x 64 = 4096.
  wide.Width = 81;
  Nib badTip = stationery.bank[0];
  badTip.Tip = Bytes(ByteVec(100, 1));
  const std::string bad[] = {"", "{", "[]", "null", "{\"Name\":7}", "{\"Width\":5,\"Flow\":5}", brushText(wide),
                             brushText(badTip), "{\"Name\":\"x\",\"Mid\":\"50\"}", std::string(2 << 20, ' ')};
  Nib before = engine.nib;
  for (const std::string& b : bad) {
    boxes.clear();
    chosen = {file("x.tbrush", b)};
    action("ibrush");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].first, "Pincel inválido") << b.substr(0, 40);
  }
  EXPECT_EQ(stationery.bank.size(), kStockNibs);
  EXPECT_EQ(engine.nib, before);
}

TEST_F(UiStationery, AFullLibraryTakesNoMore) {
  while (stationery.bank.size() < kMaxNibs) stationery.bank.push_back(stationery.bank[2]);
  Nib before = engine.nib;
  chosen = {file("b.tbrush", brushText(stationery.bank[3]))};
  action("ibrush");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].first, "Biblioteca llena");
  EXPECT_EQ(engine.nib, before);
  // "Guardar copia..." does nothing either.
  action("station");
  appPaint();
  // The popup is a centred 704 x 503 frame; its content starts 12 in and 32 down, and the button
  // is placed from there.
  int x = (kit.sw - 704) / 2 + 12, y = (kit.sh - 503) / 2 + 32;
  mouseDown(x + 520, y + 285);
  mouseUp(x + 520, y + 285);
  EXPECT_EQ(kit.popup, "station");
  EXPECT_EQ(stationery.bank.size(), kMaxNibs);
}

TEST_F(UiStationery, SavingACopyMakesAFavouriteOfIt) {
  action("station");
  appPaint();
  int x = (kit.sw - 704) / 2 + 12, y = (kit.sh - 503) / 2 + 32;
  mouseDown(x + 520, y + 285);
  mouseUp(x + 520, y + 285);
  // The prompt takes the popup's place under its own title; accepting it brings station back.
  ASSERT_EQ(kit.popup, "Nombre del pincel");
  menus.prompt.entry = "Mi boli";
  accept();
  ASSERT_EQ(stationery.bank.size(), kStockNibs + 1);
  EXPECT_EQ(stationery.bank[16].Name, "Mi boli");
  EXPECT_TRUE(stationery.favorites[16]);
  EXPECT_TRUE(stationery.showFav);
  EXPECT_EQ(kit.popup, "station");
  EXPECT_EQ(engine.nib.Name, "Mi boli");
}

TEST_F(UiStationery, TipsFromImages) {
  // Opaque black on white: black marks become tip, white stays clear.
  Image ink(128, 128);
  for (int y = 0; y < 128; y++)
    for (int x = 0; x < 128; x++) ink.set(x, y, x < 64 ? RGBA{0, 0, 0, 255} : RGBA{255, 255, 255, 255});
  chosen = {png(ink)};
  action("tip");
  // 128 x 128 is halved to 64 x 64 bytes: index 5 comes from the black columns 10 and 11, index 40
  // from the white 80 and 81.
  ASSERT_EQ(engine.nib.Tip.size(), 4096u);
  EXPECT_EQ(engine.nib.Tip.span()[5], 255);
  EXPECT_EQ(engine.nib.Tip.span()[40], 0);

  // With transparency the alpha is the tip, whatever the colours.
  Image alpha(64, 64);
  // Only row 0 is set, with 4 more alpha per column: index 10 gives 40, while 640, the start of
  // row 10, is clear.
  for (int x = 0; x < 64; x++) alpha.set(x, 0, RGBA{0, 0, 0, uint8_t(x * 4)});
  chosen = {png(alpha)};
  action("tip");
  EXPECT_EQ(engine.nib.Tip.span()[10], 40);
  EXPECT_EQ(engine.nib.Tip.span()[64 * 10], 0);

  // Beyond the limits: the decoder's message, the tip as it was.
  Bytes kept = engine.nib.Tip;
  std::string huge = projtest::text(codec::encodePng(Image(10001, 1)));
  chosen = {file("huge.png", huge)};
  action("tip");
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back().first, "Imagen demasiado grande o dañada");
  EXPECT_TRUE(engine.nib.Tip.sameAs(kept));
}

TEST_F(UiStationery, ADroppedBrushJoinsTheLibrary) {
  std::string p = file("gota.tbrush", brushText(stationery.bank[9]));
  dropFiles({p});
  EXPECT_EQ(stationery.bank.size(), kStockNibs + 1);
  EXPECT_EQ(engine.nib.Name, "Gel blanco");
}

TEST_F(UiStationery, TheCalibrationTraceFollowsThePenCurve) {
  action("calib");
  appPaint();
  int x = (kit.sw - 558) / 2 + 12, y = (kit.sh - 382) / 2 + 32;
  kit.cursor = {x + 100, y + 100};
  down(0.25);
  EXPECT_TRUE(input.calibrating);
  kit.cursor = {x + 110, y + 90};
  engine.sensitivity = 50;
  engine.minP = 20;
  move(0.5);
  ASSERT_EQ(stationery.calib.size(), 1u);
  EXPECT_EQ(engine.pressure, 50);
  // Sensitivity 50 brings the pressure 0.5 down to 0.25, and the minimum of 20 lifts that to 0.25
  // x 0.8 + 0.2 = 0.4. engine.pressure keeps the raw 50.
  EXPECT_DOUBLE_EQ(stationery.calib[0].V, 0.25 * 0.8 + 0.2);
  // Kept relative to the popup: for an even width x is sw / 2 - 267, so X is -267 + 110 + 259 =
  // 102 in any window.
  EXPECT_EQ(stationery.calib[0].X, x + 110 - kit.sw / 2 + 259);
  // More moves than the trace may hold; its size stays at the limit.
  for (int i = 0; i < 10100; i++) move(0.7);
  EXPECT_EQ(stationery.calib.size(), kMaxCalibration);
  up();
  EXPECT_FALSE(input.calibrating);
  action("calib");
  EXPECT_TRUE(stationery.calib.empty());
}

}  // namespace
