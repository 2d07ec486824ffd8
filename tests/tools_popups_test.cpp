// The tools' popups and overlays on the main screen: pressed as a person
// would, through the frame's hits.
#include <filesystem>

#include "project/history.h"
#include "ui/tool_ui.h"
#include "tools_fixture.h"
#include "ui_screen_fixture.h"

using namespace tarn;

namespace {

struct ToolsPopups : tarn::testing::ScreenTest {
  void SetUp() override {
    ScreenTest::SetUp();
    std::filesystem::create_directories("/tmp/shots");
  }
  static void frame() { renderUI(); }
  static size_t checkpointsOf(const std::function<void()>& f) { return ToolsTest::checkpointsOf(f); }
  int cx() const { return kit.sw / 2; }
  int cy() const { return kit.sh / 2; }
};

}  // namespace

TEST_F(ToolsPopups, LayerPropertiesPopup) {
  action("fusion");
  ASSERT_EQ(kit.popup, "fusion");
  frame();
  shot("tools_fusion");
  // "Luz suave" is the fifth mode button: second row, middle.
  EXPECT_EQ(checkpointsOf([&] { press(cx() - 191 + 128 + 60, cy() - 113 + 26 + 10); }), 1u);
  EXPECT_EQ(engine.doc.Mix[2], 4);
  frame();
  // The lock box flips through one checkpoint.
  EXPECT_EQ(checkpointsOf([&] { press(cx() + 12, cy() + 55); }), 1u);
  EXPECT_TRUE(engine.doc.Protect[2]);
  // Clip on the bottom layer is refused.
  engine.layer = 0;
  frame();
  EXPECT_EQ(checkpointsOf([&] { press(cx() - 185, cy() + 55); }), 0u);
  EXPECT_EQ(engine.message, "Falta una capa inferior");
  EXPECT_FALSE(engine.doc.Clip[0]);
  engine.layer = 1;
  frame();
  EXPECT_EQ(checkpointsOf([&] { press(cx() - 185, cy() + 55); }), 1u);
  EXPECT_TRUE(engine.doc.Clip[1]);
  frame();
  press(cx() + 77 + 50, cy() + 111 + 10);  // "Listo"
  EXPECT_TRUE(kit.popup.empty());
}

TEST_F(ToolsPopups, LayerFoldersDialog) {
  engine.doc.Group[0] = "Personajes/Rostro";
  engine.doc.Group[1] = "Fondo";
  action("folders");
  ASSERT_EQ(kit.popup, "folders");
  frame();
  shot("tools_folders");
  const Pt o{(kit.sw - 498) / 2 + 12, (kit.sh - 408) / 2 + 32};
  // Rows: "Fondo", "Personajes", "Personajes/Rostro". "Visibilidad" of "Personajes".
  EXPECT_EQ(checkpointsOf([&] { press(o.X + 259 + 20, o.Y + 88 + 26 + 10); }), 1u);
  EXPECT_TRUE(engine.doc.Hidden[0]);
  EXPECT_FALSE(engine.doc.Hidden[1]);
  frame();
  // The folder button puts the current layer in it.
  press(o.X + 20, o.Y + 88 + 10);
  EXPECT_EQ(engine.doc.Group[2], "Fondo");
  frame();
  // "Asignar carpeta..." opens the prompt; its answer comes back to the dialog.
  press(o.X + 20, o.Y + 28 + 10);
  EXPECT_EQ(kit.popup, "Carpeta / Subcarpeta");
  menus.prompt.entry = "  /Luces/Sol/ ";
  EXPECT_EQ(checkpointsOf(accept), 1u);
  EXPECT_EQ(engine.doc.Group[2], "Luces/Sol");
  EXPECT_EQ(kit.popup, "folders");
}

TEST_F(ToolsPopups, RenameThroughThePrompt) {
  EXPECT_TRUE(layerCommand("rename"));
  EXPECT_EQ(kit.popup, "Nombre de capa");
  EXPECT_EQ(menus.prompt.entry, "Tinta");
  menus.prompt.entry = "  Luces ";
  EXPECT_EQ(checkpointsOf(accept), 1u);
  EXPECT_EQ(engine.doc.Names[2], "Luces");
  layerCommand("rename");
  menus.prompt.entry = "   ";
  EXPECT_EQ(checkpointsOf(accept), 0u);
  EXPECT_EQ(engine.doc.Names[2], "Luces");
}

TEST_F(ToolsPopups, SelectionPopupRunsItsCommands) {
  action("select");
  ASSERT_EQ(kit.popup, "select");
  frame();
  shot("tools_select");
  const Pt o{(kit.sw - 500) / 2 + 12, (kit.sh - 440) / 2 + 32};
  press(o.X + 20, o.Y + 29 + 10);  // "Todo"
  EXPECT_TRUE(engine.selection.sel);
  EXPECT_TRUE(kit.popup.empty());
  action("select");
  frame();
  press(o.X + 20, o.Y + 4 * 29 + 10);  // "Crear máscara"
  EXPECT_FALSE(engine.doc.Mask[2].empty());
  EXPECT_FALSE(engine.selection.sel);
  action("select");
  frame();
  shot("tools_select_mask");
}

TEST_F(ToolsPopups, OverlaysOverTheCanvas) {
  start(400, 300);
  fitView();
  overlays.grid = true;
  overlays.rule = true;
  engine.axis = true;
  frame();
  auto m = std::make_shared<Mask>(400, 300);
  for (int y = 100; y < 200; y++)
    for (int x = 50; x < 250; x++) m->at(x, y) = 255;
  markSelection(m);
  armPick("free");
  beginPick(300, 50);
  pickMove(380, 120);
  pickMove(320, 250);
  frame();
  shot("tools_overlays");
  Pt s = toScreen(50, 150);
  RGBA c = px(s.X, s.Y);
  EXPECT_TRUE(c == navy || c == white);
  endPick();
}
