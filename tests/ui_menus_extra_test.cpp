// The menus' own commands (`extra`), the generic popup frame and the text
// prompt.
#include "engine/compose.h"
#include "project/history.h"
#include "ui_screen_fixture.h"

using namespace tarn;
using tarn::testing::ScreenTest;

using UiMenusExtra = ScreenTest;

// A pen command sets the tool together with its size and eraser state. The size 9 set at the start
// belongs to the nib, so it has to come back with "pen0" after tool 16 has brought its own 24.
TEST_F(UiMenusExtra, PenCommandsSelectToolsAndRememberSizes) {
  engine.size = 9;
  EXPECT_TRUE(extra("pen16"));
  EXPECT_EQ(engine.tool, 16);
  EXPECT_EQ(engine.size, 24);
  EXPECT_TRUE(engine.erase);
  EXPECT_TRUE(extra("pen0"));
  EXPECT_EQ(engine.size, 9);  // what the nib had
  EXPECT_FALSE(engine.erase);
  // Both are set beforehand to show that choosing a tool drops the custom pen and the selection's
  // pick mode.
  engine.customPen = true;
  engine.selection.pickMode = "rect";
  EXPECT_TRUE(extra("pen24"));
  EXPECT_EQ(engine.tool, 24);
  EXPECT_FALSE(engine.customPen);
  EXPECT_TRUE(engine.selection.pickMode.empty());
  // Numbers past the end (tools stop at 24, effects at 10), a missing number, a leading zero, a
  // sign and a trailing letter are all refused, and the tool stays as it was.
  for (const char* id : {"pen25", "pen", "pen07", "pen-1", "pen1x", "fx11", "fx", "fx01"}) {
    EXPECT_FALSE(extra(id)) << id;
  }
  EXPECT_EQ(engine.tool, 24);
}

TEST_F(UiMenusExtra, PrintEffectTakesACheckpointEvenWhenUnchanged) {
  EXPECT_TRUE(extra("fx4"));
  EXPECT_EQ(engine.doc.Fx, 4);
  EXPECT_EQ(engine.message, "Periódico");
  EXPECT_EQ(hist.history.size(), 1u);
  // Overwritten so that the check after the second call cannot pass on the text left by the first.
  engine.message = "Listo";
  EXPECT_TRUE(extra("fx4"));
  EXPECT_EQ(hist.history.size(), 2u);
  EXPECT_EQ(engine.message, "Periódico");
  EXPECT_TRUE(extra("fx0"));
  EXPECT_EQ(engine.doc.Fx, 0);
}

// The rotation wraps within 0 to 3: "cw" goes from 3 to 0, and "ccw" from 0 to 3 rather than to
// -1. The second loop starts from the 1 that the first one ends on.
TEST_F(UiMenusExtra, ViewTurnsMirrorAndActualSize) {
  for (int want : {1, 2, 3, 0, 1}) {
    EXPECT_TRUE(extra("cw"));
    EXPECT_EQ(screen.rotation, want);
  }
  for (int want : {0, 3, 2}) {
    EXPECT_TRUE(extra("ccw"));
    EXPECT_EQ(screen.rotation, want);
  }
  EXPECT_TRUE(extra("mirror"));
  EXPECT_TRUE(screen.mirror);
  EXPECT_TRUE(extra("mirror"));
  EXPECT_FALSE(screen.mirror);
  // Zoom and both pans are moved off their resting values, so that "actual" has something to
  // reset.
  screen.zoom = 0.4;
  screen.panX = 30;
  screen.panY = -8;
  EXPECT_TRUE(extra("actual"));
  EXPECT_EQ(screen.zoom, 1);
  EXPECT_EQ(screen.panX, 0);
  EXPECT_EQ(screen.panY, 0);
}

TEST_F(UiMenusExtra, MascotPopupsAndReverse) {
  EXPECT_TRUE(extra("cat"));
  EXPECT_TRUE(screen.noCat);
  EXPECT_TRUE(extra("cat"));
  EXPECT_FALSE(screen.noCat);
  for (const char* id : {"paper", "adjust", "settings"}) {
    EXPECT_TRUE(extra(id));
    EXPECT_EQ(kit.popup, id);
  }
  EXPECT_TRUE(extra("reverse"));
  EXPECT_TRUE(menus.process.reverse);
  EXPECT_TRUE(extra("reverse"));
  EXPECT_FALSE(menus.process.reverse);
  // Commands that extra does not handle return false, which lets the command chain pass them on.
  EXPECT_FALSE(extra("png"));
  EXPECT_FALSE(extra("undo"));
}

TEST_F(UiMenusExtra, ThroughTheCommandChain) {
  action("cw");
  EXPECT_EQ(screen.rotation, 1);
  action("pen3");
  EXPECT_EQ(engine.tool, 3);
  // extra refuses "png", so action carries it on to the platform's list, where it arrives once.
  action("png");
  ASSERT_EQ(platform.size(), 1u);
  EXPECT_EQ(platform[0], "png");
}

// The prompt's title doubles as the popup's name. accept trims the entry, hands it to the
// callback, then closes the popup and clears the callback, so a later accept has nothing left to
// call.
TEST_F(UiMenusExtra, SignatureThroughThePrompt) {
  EXPECT_TRUE(extra("sign"));
  EXPECT_EQ(kit.popup, "Firma del proceso");
  EXPECT_EQ(menus.prompt.entry, "Tarn Paint");
  EXPECT_TRUE(menus.prompt.replace);
  menus.prompt.entry = "  Ana  ";
  accept();
  EXPECT_EQ(menus.process.signature, "Ana");
  EXPECT_TRUE(menus.process.mark);
  EXPECT_TRUE(kit.popup.empty());
  EXPECT_FALSE(menus.prompt.submit);
  EXPECT_TRUE(engine.dirty);
}

TEST_F(UiMenusExtra, PromptClosedWithCerrarNeverCallsBack) {
  int calls = 0;
  std::string got = "untouched";
  edit("Tinta", "Renombrar", [&](const std::string& t) {
    calls++;
    got = t;
  });
  renderUI();
  // For a window of 1180 by 790 the frame starts at (390, 279) and its last row is 279 + 118 =
  // 397.
  const int x = 1180 / 2 - 200, y = 790 / 2 - 116, h = 119;
  // The prompt's frame is 119 high: "Cerrar" and "Aceptar" at its foot.
  EXPECT_EQ(px(x + 399, y + h - 1), dark);
  EXPECT_EQ(px(x + 3, y + h + 2), dark);  // the shadow
  // "Cerrar" begins 101 px from the frame's right edge and 36 px above its foot; the press at
  // (691, 364) lands 2 px inside its corner.
  press(x + 400 - 101 + 2, y + h - 36 + 2);
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(kit.popup.empty());
  EXPECT_FALSE(menus.prompt.submit);
  // Accepting an empty entry calls back with the empty text.
  edit("Tinta", "Renombrar", [&](const std::string& t) {
    calls++;
    got = t;
  });
  // Spaces alone are trimmed to an empty text, which is still an accepted answer; only "Cerrar"
  // skips the callback.
  menus.prompt.entry = "   ";
  renderUI();
  press(x + 202 + 45, y + h - 36 + 12);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(got, "");
  EXPECT_FALSE(menus.prompt.submit);
}

// An open popup puts a hit over the whole window first. It takes the press, hence the true, but
// starts no drag and leaves both the drawing and the popup alone.
TEST_F(UiMenusExtra, PopupIsModal) {
  kit.popup = "settings";
  renderUI();
  EXPECT_EQ(kit.hits.front().R, (IRect{0, 0, 1180, 790}));
  // Read after drawing, so that only a change made by the press can show.
  const uint64_t rev = engine.revision;
  EXPECT_TRUE(press(40, 60));  // the tools panel lies under the catcher
  EXPECT_EQ(kit.drag, -1);
  EXPECT_EQ(engine.revision, rev);
  EXPECT_EQ(kit.popup, "settings");
}

TEST_F(UiMenusExtra, GenericFramesBySize) {
  struct Want {
    const char* popup;
    int x, y, w, h;
  };
  const int cx = 1180 / 2, cy = 790 / 2;
  const Want want[] = {
      {"settings", cx - 200, cy - 116, 400, 232},
      {"adjust", cx - 200, cy - 116, 400, 232},
      {"paper", cx - 200, cy - 116, 400, 122},
      {"index", cx - 306, cy - 211, 612, 423},
      {"anyOther", cx - 200, cy - 116, 400, 232},  // a popup without a dialog of its own
  };
  // Each round ends with the popup closed by its own button, so the next one starts from a clean
  // state.
  for (const Want& f : want) {
    kit.popup = f.popup;
    renderUI();
    EXPECT_EQ(px(f.x, f.y), white) << f.popup;
    EXPECT_EQ(px(f.x + f.w - 1, f.y + f.h - 1), dark) << f.popup;
    // The shadow reaches 3 px past the frame: the offset +2 is still dark and +3 no longer is.
    EXPECT_EQ(px(f.x + f.w + 2, f.y + f.h + 2), dark) << f.popup;
    EXPECT_NE(px(f.x + f.w + 3, f.y + f.h + 2), dark) << f.popup;
    EXPECT_EQ(px(f.x + 3, f.y + 3), (RGBA{7, 22, 100, 255})) << f.popup;
    // "Cerrar" closes.
    press(f.x + f.w - 101 + 44, f.y + f.h - 36 + 11);
    EXPECT_TRUE(kit.popup.empty()) << f.popup;
  }
}

TEST_F(UiMenusExtra, PaperPopupSetsThePaperType) {
  action("paper");
  renderUI();
  const int x = 1180 / 2 - 200 + 12, y = 790 / 2 - 116 + 32;
  // The choices are 75 px apart, so 75 * 3 + 30 falls within the fourth, which is type 3. One
  // press sets the type, takes one checkpoint and closes the popup.
  press(x + 75 * 3 + 30, y + 10);
  EXPECT_EQ(engine.doc.PaperType, 3);
  EXPECT_EQ(hist.history.size(), 1u);
  EXPECT_TRUE(kit.popup.empty());
}

// Each press lands 3 px inside a tick box. The popup is not reopened between them, so changing one
// setting has to leave it open for the next.
TEST_F(UiMenusExtra, StrokeAndFillSettings) {
  action("adjust");
  renderUI();
  const int x = 1180 / 2 - 200 + 12, top = 790 / 2 - 116;
  EXPECT_TRUE(fillSettings.sampleAll);
  press(x + 3, top + 129 + 3);
  EXPECT_FALSE(fillSettings.sampleAll);
  press(x + 3, top + 56 + 3);
  EXPECT_TRUE(engine.adaptive);
}

TEST_F(UiMenusExtra, LongEntryShowsItsEnd) {
  edit(std::string(60, 'W') + "fin", "Nota de la hoja", [](const std::string&) {});
  renderUI();
  shot("prompt");
  // The caret's field: the text ends near the right, its start is cut.
  const int x = 1180 / 2 - 200, y = 790 / 2 - 116;
  // Scans x from 720 to 769 and y from 316 to 330. Ink there means that the end of the 63 letters
  // is shown, since a text cut at its end would not prove where the caret is.
  bool inkNearEnd = false;
  for (int xx = x + 330; xx < x + 380; xx++)
    for (int yy = y + 37; yy < y + 52; yy++)
      if (px(xx, yy) != white) inkNearEnd = true;
  EXPECT_TRUE(inkNearEnd);
}

// "hotkeys" draws its own frame of 420 by 328 at (380, 231). The corner of a generic frame, (789,
// 510), would lie inside it, so a dark pixel there would mean that both were drawn.
TEST_F(UiMenusExtra, StudioDialogsDrawThemselvesButNeverOverAPrompt) {
  kit.popup = "hotkeys";
  renderUI();
  const int x = (1180 - 420) / 2, y = (790 - 328) / 2;
  EXPECT_EQ(px(x, y), white);
  EXPECT_EQ(px(x + 419, y + 327), dark);
  EXPECT_NE(px(1180 / 2 - 200 + 399, 790 / 2 - 116 + 231), dark);  // no generic frame
  // A prompt named like a dialog shows as the prompt.
  edit("", "hotkeys", [](const std::string&) {});
  renderUI();
  EXPECT_EQ(px(1180 / 2 - 200 + 399, 790 / 2 - 116 + 118), dark);
}
