// The main screen's layout: exact pixels of the chrome, panels, boxes and
// status fields, and the hits they register, in the order they win.
#include <algorithm>
#include <cmath>

#include "engine/dab.h"
#include "engine/process_replay.h"
#include "project/capture.h"
#include "project/history.h"
#include "engine/utf8.h"
#include "ui_screen_fixture.h"

using namespace tarn;
using tarn::testing::ScreenTest;

namespace {

struct UiScreenLayout : ScreenTest {
  // A hit registered with exactly this rectangle.
  static bool hasHit(int x, int y, int w, int h) {
    const IRect r{x, y, x + w, y + h};
    return std::any_of(kit.hits.begin(), kit.hits.end(), [&](const Hit& k) { return k.R == r; });
  }
  // True when some pixel of the rectangle has colour c.
  static bool anyPixel(int x0, int y0, int x1, int y1, RGBA c) {
    for (int y = y0; y < y1; y++)
      for (int x = x0; x < x1; x++)
        if (px(x, y) == c) return true;
    return false;
  }
};

}  // namespace

TEST_F(UiScreenLayout, Screenshots) {
  renderUI();
  shot("main");
  screen.menu = 4;
  renderUI();
  shot("menu_brush");
  screen.menu = -1;
  locale.language = 1;
  renderUI();
  shot("main_english");
  locale.language = 3;
  renderUI();
  shot("main_japanese");
  locale.language = 0;
  newForm();
  renderUI();
  shot("form");
  form.open = false;
  // Some ink, and the view turned by a quarter and twenty degrees.
  for (int k = 0; k < 6; k++) {
    beginStroke(100, 150 + 180 * k, 1);
    for (int i = 1; i <= 40; i++) addSample(100 + 22 * i, 150 + 180 * k + 60 * std::sin(i * 0.3 + k), 0.4 + 0.6 * (i % 7) / 7.0);
    endStroke();
  }
  changed();
  screen.rotation = 1;
  screen.angle = 20;
  renderUI();
  shot("turned");
  screen.rotation = screen.angle = 0;
  screen.intro = true;
  renderUI();
  shot("intro");
}

TEST_F(UiScreenLayout, TopBarAndMenuTitles) {
  renderUI();
  EXPECT_EQ(px(1000, 10), face);
  EXPECT_EQ(px(1000, 20), white);
  EXPECT_EQ(px(1000, 49), shade);
  EXPECT_EQ(px(1000, 50), face);
  for (int i = 0; i < 12; i++) EXPECT_TRUE(hasHit(63 * i + 3, 0, 63, 20)) << "menu " << i;
  // The last pixel of a title's hit opens it; one further opens the next.
  EXPECT_TRUE(press(63 * 5 + 65, 19));
  EXPECT_EQ(screen.menu, 5);
  screen.menu = -1;
  renderUI();
  EXPECT_TRUE(press(63 * 5 + 66, 0));
  EXPECT_EQ(screen.menu, 6);
  renderUI();
  // The open title on navy.
  EXPECT_EQ(px(63 * 6 + 3, 0), navy);
  EXPECT_EQ(px(63 * 6 + 65, 18), navy);  // row 19 is the drop-down's edge
  EXPECT_EQ(px(63 * 6 + 66, 10), face);
}

TEST_F(UiScreenLayout, TitleLineOnlyInWideWindows) {
  for (auto [w, shown] : {std::pair{1041, true}, std::pair{1040, false}}) {
    size(w, 790);
    renderUI();
    EXPECT_EQ(anyPixel(w - 236, 3, w - 60, 17, navy), shown) << w;
  }
}

TEST_F(UiScreenLayout, ToolbarWidthsComeFromTheSpanishLabels) {
  const char* labels[] = {"Nuevo", "Abrir", "Guardar", "Deshacer", "Rehacer", " - ", " + ", "Ajustar", "Paneles", "PNG", "GIF", "Proceso"};
  const int gaps[] = {0, 0, 6, 0, 6, 0, 0, 0, 6, 0, 0, 0};
  for (int language : {0, 1, 2, 3}) {
    locale.language = language;
    renderUI();
    int x = 4;
    for (int i = 0; i < 12; i++) {
      const int w = textWidth(fonts.normal, labels[i]) + 20;
      EXPECT_TRUE(hasHit(x, 24, w, 23)) << labels[i] << " in language " << language;
      x += w + 2 + gaps[i];
    }
    EXPECT_TRUE(hasHit(x, 24, 46, 23));
    EXPECT_TRUE(hasHit(x + 47, 24, 139, 23));
    EXPECT_TRUE(hasHit(x + 187, 24, 52, 23));
  }
}

TEST_F(UiScreenLayout, ToolbarButtonsRunTheirCommands) {
  renderUI();
  int x = 4 + textWidth(fonts.normal, "Nuevo") + 22;  // "Abrir"
  press(x + 3, 30);
  ASSERT_EQ(platform.size(), 1u);
  EXPECT_EQ(platform[0], "open");
  // "Paneles" shows the panels in their places again.
  screen.hide = true;
  screen.panels[0].X = 400;
  renderUI();
  for (const char* l : {"Abrir", "Guardar", "Deshacer", "Rehacer", " - ", " + ", "Ajustar"}) x += textWidth(fonts.normal, l) + 22;
  x += 6 + 6;
  press(x + 3, 30);
  EXPECT_FALSE(screen.hide);
  EXPECT_EQ(screen.panels[0].X, 6);
}

TEST_F(UiScreenLayout, PageNavigationNeedsRoom) {
  int x = 4;
  for (const char* l : {"Nuevo", "Abrir", "Guardar", "Deshacer", "Rehacer", " - ", " + ", "Ajustar", "Paneles", "PNG", "GIF", "Proceso"})
    x += textWidth(fonts.normal, l) + 22;
  x += 18;
  size(x + 249, 790);
  renderUI();
  EXPECT_TRUE(hasHit(x, 24, 46, 23));
  size(x + 248, 790);
  renderUI();
  EXPECT_FALSE(hasHit(x, 24, 46, 23));
}

TEST_F(UiScreenLayout, DefaultPanelsAndTheirFrames) {
  struct Want {
    int code, x, y, w, h;
  };
  const Want want[] = {{0, 6, 57, 210, 327}, {1, 6, 390, 210, 165}, {2, 960, 57, 214, 242}, {3, 960, 305, 214, 147},
                       {4, 960, 458, 214, 93}};
  ASSERT_EQ(screen.panels.size(), 5u);
  renderUI();
  for (size_t i = 0; i < 5; i++) {
    const Panel& p = screen.panels[i];
    const Want& w = want[i];
    EXPECT_EQ(p.Code, w.code);
    EXPECT_EQ((std::array{p.X, p.Y, p.W, p.H}), (std::array{w.x, w.y, w.w, w.h})) << "panel " << i;
    EXPECT_EQ(px(p.X + p.W + 1, p.Y + p.H + 1), panelShadow) << "panel " << i;
    EXPECT_EQ(px(p.X + p.W + 1, p.Y + 2), panelShadow);
    EXPECT_NE(px(p.X + p.W + 1, p.Y + 1), panelShadow);
    EXPECT_EQ(px(p.X, p.Y), white);                  // raised edge
    EXPECT_EQ(px(p.X + p.W - 1, p.Y + 5), dark);
    EXPECT_EQ(px(p.X + 3, p.Y + 3), (RGBA{7, 22, 100, 255}));  // the title bar's first column
    for (int l = 0; l < 3; l++) {
      EXPECT_EQ(px(p.X + p.W - 23, p.Y + 8 + 4 * l), white);
      EXPECT_EQ(px(p.X + p.W - 10, p.Y + 8 + 4 * l), white);
    }
    EXPECT_TRUE(hasHit(p.X, p.Y, p.W, p.H));
    EXPECT_TRUE(hasHit(p.X, p.Y, p.W, 22));
  }
  EXPECT_EQ(screen.panels[0].Title, "Herramientas");
  EXPECT_EQ(screen.panels[4].Title, "Tarn bebé");
}

TEST_F(UiScreenLayout, TitleStripStartsADragAndBringsThePanelOnTop) {
  renderUI();
  EXPECT_TRUE(press(40, 60));  // the tools panel's title
  EXPECT_EQ(kit.drag, 4);
  EXPECT_EQ(kit.grab, (Pt{34, 3}));
  EXPECT_EQ(screen.panels.back().Code, 0);
  EXPECT_EQ(screen.panels.front().Code, 1);
  // Moved and resized back: a new window size restores the default layout.
  kit.drag = -1;
  screen.panels.back().X = 500;
  size(1300, 800);
  EXPECT_EQ(screen.panels[0].Code, 0);
  EXPECT_EQ(screen.panels[0].X, 6);
  EXPECT_EQ(screen.panels[2].X, 1300 - 220);
}

TEST_F(UiScreenLayout, PressesOnAPanelNeverReachTheCanvas) {
  renderUI();
  const uint64_t rev = engine.revision;
  EXPECT_TRUE(press(100, 380));  // empty space at the bottom of the tools panel
  EXPECT_EQ(engine.revision, rev);
  EXPECT_FALSE(engine.stroke);
  EXPECT_FALSE(press(600, 400));  // the canvas
}

TEST_F(UiScreenLayout, BottomButtonsAndBoxesNeedHeight) {
  for (int h : {724, 723, 665, 664}) {
    size(1180, h);
    renderUI();
    EXPECT_EQ(hasHit(6, 644, 105, 23), h > 723) << h;
    EXPECT_EQ(hasHit(1180 - 112, 644, 106, 23), h > 723) << h;
    EXPECT_EQ(hasHit(1180 - 212, 604, 54, 23), h > 664) << h;
    EXPECT_EQ(px(6, 562) == white && px(215, 600) == dark, h > 664) << h;
  }
  size(1180, 790);
  screen.hide = true;
  renderUI();
  EXPECT_FALSE(hasHit(6, 644, 105, 23));
  EXPECT_FALSE(hasHit(1180 - 212, 604, 54, 23));
  EXPECT_FALSE(hasHit(6, 57, 210, 327));
}

TEST_F(UiScreenLayout, BottomButtonsShowWhatIsOn) {
  renderUI();
  EXPECT_EQ(px(50, 646), face);
  engine.customPen = true;
  engine.selection.sel = std::make_shared<Mask>(4, 4);
  renderUI();
  EXPECT_EQ(px(50, 646), onFace);
  EXPECT_EQ(px(150, 646), onFace);
  press(150, 650);
  EXPECT_EQ(kit.popup, "select");
}

TEST_F(UiScreenLayout, SampleBoxShowsTheBrushOnThePaper) {
  engine.doc.Paper = RGBA{250, 240, 200, 255};
  engine.colors[0] = RGBA{200, 0, 0, 255};
  renderUI();
  EXPECT_EQ(px(12, 588), engine.doc.Paper);
  EXPECT_EQ(px(209, 628), engine.doc.Paper);
  EXPECT_TRUE(anyPixel(12, 588, 210, 629, RGBA{200, 0, 0, 255}));
  // A new ink shows at once, though nothing else changed.
  engine.colors[0] = RGBA{0, 0, 200, 255};
  renderUI();
  EXPECT_FALSE(anyPixel(12, 588, 210, 629, RGBA{200, 0, 0, 255}));
  EXPECT_TRUE(anyPixel(12, 588, 210, 629, RGBA{0, 0, 200, 255}));
}

TEST_F(UiScreenLayout, StatusFieldsAreFourSunkenQuarters) {
  for (int w : {1180, 1001}) {
    size(w, 790);
    renderUI();
    const int q = w / 4;
    for (int j = 0; j < 4; j++) {
      const int x = j * w / 4 + 3;
      EXPECT_EQ(px(x, 790 - 21), dark) << w << " field " << j;
      EXPECT_EQ(px(x + q - 5, 790 - 3), white) << w << " field " << j;
      EXPECT_EQ(px(x + q - 4, 790 - 10), face) << w << " field " << j;
    }
    EXPECT_EQ(px(0, 790 - 23), face);
  }
}

TEST_F(UiScreenLayout, StatusTextByMode) {
  engine.message = "Listo";
  EXPECT_EQ(statusText(), "Listo");
  engine.selection.pickMode = "rect";
  EXPECT_EQ(statusText(), "rect · Listo");
  engine.doc.Fx = 2;
  EXPECT_EQ(statusText(), "Xerox   /   rect · Listo");
  engine.customPen = true;
  engine.nib.Name = "Lápiz HB";
  EXPECT_EQ(statusText(), "Xerox   /   Lápiz HB");
  engine.doc.Fx = 0;
  EXPECT_EQ(statusText(), "Lápiz HB");
  hist.trial = true;
  engine.message = "Dibujando...";
  EXPECT_EQ(statusText(), "ENSAYO   /   Edición");
  hist.trial = false;
  engine.customPen = false;
  engine.selection.pickMode.clear();
  locale.language = 1;
  EXPECT_EQ(statusText(), "Drawing...");
  EXPECT_EQ(toolName(), "Plumilla");
}

TEST_F(UiScreenLayout, StatusStartsReady) { EXPECT_EQ(engine.message, "LISTO"); }

TEST_F(UiScreenLayout, LayerRowsTopmostFirst) {
  renderUI();
  const Panel& p = screen.panels[2];
  const int x = p.X + 8, y = p.Y + 27;
  // Row 0 is the top of the stack, the current layer on navy.
  EXPECT_EQ(engine.layer, 2);
  EXPECT_EQ(px(x + 25, y + 2), navy);
  EXPECT_EQ(px(x + 25, y + 22), white);
  // Visible layers carry the dot in their box.
  for (int l = 0; l < 3; l++) EXPECT_EQ(px(x + 8, y + 20 * l + 9), navy) << l;
  // A press on the second row makes its layer current.
  press(x + 60, y + 20 + 10);
  EXPECT_EQ(engine.layer, engine.doc.Order[1]);
  // The box hides the layer, after a checkpoint.
  const size_t undo = hist.history.size();
  renderUI();
  press(x + 10, y + 20 * 2 + 10);
  EXPECT_TRUE(engine.doc.Hidden[size_t(engine.doc.Order[0])]);
  EXPECT_EQ(hist.history.size(), undo + 1);
  renderUI();
  EXPECT_EQ(px(x + 8, y + 40 + 9), face);
}

TEST_F(UiScreenLayout, LayerListScrollIsClampedEveryFrame) {
  Doc& d = engine.doc;
  d.Count = 8;
  for (int l = 3; l < 8; l++) d.Names[size_t(l)] = "Capa " + std::to_string(l);
  layerList.scroll = 10;
  renderUI();
  EXPECT_EQ(layerList.scroll, 3);
  // Row 0 now shows stacking position 8 - 3 - 1 = 4: pressing it selects that slot.
  const Panel& p = screen.panels[2];
  press(p.X + 8 + 60, p.Y + 27 + 10);
  EXPECT_EQ(engine.layer, d.Order[4]);
  // "^" and "v" scroll one row.
  renderUI();
  press(p.X + 8 + p.W - 30, p.Y + 27 + 5);
  EXPECT_EQ(layerList.scroll, 2);
  layerList.scroll = -4;
  renderUI();
  EXPECT_EQ(layerList.scroll, 0);
}

TEST_F(UiScreenLayout, LayerLimitInTheCaption) {
  EXPECT_EQ(maxLayers(), 34);
  start(4096, 4096);
  EXPECT_EQ(maxLayers(), 3);
}

TEST_F(UiScreenLayout, ToolButtonsAndSwatches) {
  renderUI();
  const int x = 6 + 8, y = 57 + 27;
  // Tool k at (x + 98 (k mod 2), y + 23 floor(k / 2)).
  for (int k = 0; k < 10; k++) EXPECT_TRUE(hasHit(x + 98 * (k % 2), y + 23 * (k / 2), 96, 23)) << k;
  press(x + 98 + 40, y + 23 * 3 + 5);  // tool 7, the bucket
  EXPECT_EQ(engine.tool, 7);
  renderUI();
  EXPECT_EQ(px(x + 98 + 2, y + 23 * 3 + 12), onFace);
  // The bucket brings the tolerance slider in place of the two buttons.
  EXPECT_FALSE(hasHit(x, y + 272, 104, 23));
  press(x + 3, y + 23 * 3 + 5);  // tool 6, the eraser
  renderUI();
  EXPECT_TRUE(hasHit(x, y + 272, 104, 23));
  EXPECT_TRUE(engine.erase);
  // A swatch makes its slot the ink and leaves the eraser for the nib.
  const int cx = 6 + 8, cy = 390 + 27;
  press(cx + 39 * 2 + 10, cy + 18 + 5);
  EXPECT_EQ(engine.ink, 7);
  EXPECT_EQ(engine.tool, 0);
  renderUI();
  EXPECT_EQ(px(cx + 39 * 2 + 4, cy + 18 + 4), white);
  EXPECT_EQ(px(cx + 39 * 2 + 5, cy + 18 + 5), dark);
  // "Más pinceles..." opens the brush menu.
  press(x + 10, y + 280);
  EXPECT_EQ(screen.menu, 4);
}

TEST_F(UiScreenLayout, PaperButtonTakesTheInkAfterACheckpoint) {
  renderUI();
  engine.ink = 3;
  press(6 + 8 + 62 + 10, 390 + 27 + 75 + 5);
  EXPECT_EQ(engine.doc.Paper, engine.colors[3]);
  EXPECT_EQ(hist.history.size(), 1u);
}

TEST_F(UiScreenLayout, AnimationPanel) {
  renderUI();
  const Panel& p = screen.panels[3];
  const int x = p.X + 8, y = p.Y + 27;
  press(x + 67 + 33 * 2 + 5, y + 5);  // frame 3
  EXPECT_EQ(engine.frame, 2);
  EXPECT_FALSE(screen.playing);
  press(x + 5, y + 5);  // "Animar"
  EXPECT_TRUE(screen.playing);
  renderUI();
  for (int s : {2, 3, 4, 1}) {
    press(x + 127 + 5, y + 52 + 5);
    EXPECT_EQ(menus.process.speed, s);
  }
  press(x + 120, y + 82 + 5);  // "Opciones"
  EXPECT_EQ(kit.popup, "settings");
}

TEST_F(UiScreenLayout, MascotSleepsBlinksAndPurrs) {
  renderUI();
  const Panel& p = screen.panels[4];
  const int x = p.X + 8, y = p.Y + 27;
  const RGBA closed{35, 25, 53, 255};
  auto eyesClosed = [&] {
    return px(x + 11, y + 21) == closed && px(x + 21, y + 29) == closed && px(x + 37, y + 21) == closed &&
           px(x + 13, y + 25) == yellow && px(x + 43, y + 25) == yellow;
  };
  now += 3000;  // seconds 03: awake and not blinking
  screen.lastInput = now;
  renderUI();
  EXPECT_FALSE(eyesClosed());
  now += 6000;  // seconds 09: a blink
  renderUI();
  EXPECT_TRUE(eyesClosed());
  now += 61000;  // seconds 10, idle for 61 s: asleep
  renderUI();
  EXPECT_TRUE(eyesClosed());
  screen.lastInput = now;  // a key: awake on the next frame
  renderUI();
  EXPECT_FALSE(eyesClosed());
  // The ink swatch and, when petted, the blush.
  EXPECT_EQ(px(x + 45, y + 44), engine.colors[0]);
  EXPECT_NE(px(x + 7, y + 6), hot);
  press(x + 30, y + 30);
  EXPECT_TRUE(screen.pet);
  renderUI();
  EXPECT_EQ(px(x + 7, y + 6), hot);
  EXPECT_EQ(px(x + 9, y + 8), hot);
  // Without the mascot its panel is gone.
  screen.noCat = true;
  renderUI();
  EXPECT_FALSE(hasHit(p.X, p.Y, p.W, p.H));
}

TEST_F(UiScreenLayout, StartScreenTakesEveryPress) {
  screen.intro = true;
  renderUI();
  ASSERT_EQ(kit.hits.size(), 1u);
  const int n = std::min(std::min(1180, 790) - 32, 584);
  const int x = (1180 - n) / 2, y = (790 - n) / 2;
  EXPECT_EQ(px(5, 5), backdrop);
  EXPECT_EQ(px(x - 4, y - 4), white);
  EXPECT_EQ(px(x - 4 + n + 7, y + 100), dark);
  EXPECT_NE(px(x + n / 2, y + n / 3), face);  // the picture
  press(10, 10);
  EXPECT_FALSE(screen.intro);
}

TEST_F(UiScreenLayout, ModalLayersEmptyTheHits) {
  form.open = true;
  renderUI();
  EXPECT_FALSE(press(40, 60) && kit.drag >= 0);
  EXPECT_EQ(kit.drag, -1);
  form.open = false;
  engine.replay = true;
  replayState.pos = 3;
  for (int i = 0; i < 12; i++) engine.doc.Strokes.push_back(Stroke{});
  renderUI();
  EXPECT_FALSE(press(40, 60));
  EXPECT_FALSE(press(600, 400));
  EXPECT_TRUE(hasHit(5, 23, 135, 23));
  EXPECT_TRUE(hasHit(144, 23, 145, 23));
  // The progress bar: a quarter of the track in navy.
  const int fill = (1180 - 316) * 3 / 12;
  EXPECT_EQ(px(301, 30), navy);
  EXPECT_EQ(px(301 + fill - 1, 39), navy);
  EXPECT_EQ(px(301 + fill, 30), white);
  EXPECT_EQ(px(298, 25), dark);
  press(10, 30);  // "Detener"
  EXPECT_FALSE(engine.replay);
}
