#include "tools_fixture.h"

#include "project/history.h"
#include "ui/tool_ui.h"
#include "ui/ui_state.h"

using namespace tarn;

namespace {

constexpr RGBA red{200, 0, 0, 255};
constexpr RGBA blue{0, 0, 180, 255};

struct ToolsLayers : ToolsTest {
  // Three layers with a raster box, a pen line and a fill, the ink layer current.
  void drawn() {
    // The strokes land at indices 0 to 3: raster box on slot 0, pen line on slot 1, then fill and
    // pen line on slot 2. Later tests address them by these indices, so a stroke inserted here
    // shifts their expectations.
    put(box(4, 4, 30, 30, red), 0);
    engine.layer = 1;
    line(5, 40, 60, 10);
    engine.layer = 2;
    Stroke f;
    f.Layer = 2;
    f.Ink = blue;
    f.Size = 1;
    // A fill has runs and no points. Each run is start x, row, end x, so this covers x 20 up to 50
    // on rows 20 and 21.
    f.Runs = Slice<tarn::Run>({tarn::Run{20, 20, 50}, tarn::Run{20, 21, 50}});
    engine.doc.Strokes.push_back(f);
    paint(f);
    line(2, 2, 60, 46);
  }
  Doc& d() { return engine.doc; }
  // Counts over the whole list, because strokes of different layers are interleaved in one
  // sequence.
  size_t strokesOn(int64_t l) {
    size_t n = 0;
    for (const Stroke& s : d().Strokes) n += s.Layer == l;
    return n;
  }
};

// One row of the table. The checkpoint count is exact: 1 for a change that must be undoable, 0 for
// a refusal or a mere selection.
struct OpCase {
  const char* name;
  std::function<void()> prep;  // after the drawing, before counting
  std::function<void()> op;
  size_t checkpoints;
  // With nullptr the text is not compared, so such a row says nothing about what the status shows.
  const char* message;         // expected status text, or nullptr
};

}  // namespace

TEST_F(ToolsLayers, EachOperationTakesOneCheckpointAndRefusalsNone) {
  const std::vector<OpCase> cases = {
      {"add", [] {}, [] { manage("add"); }, 1, nullptr},
      {"del", [] {}, [] { manage("del"); }, 1, nullptr},
      {"up", [] { engine.layer = 1; }, [] { manage("up"); }, 1, nullptr},
      {"dn", [] {}, [] { manage("dn"); }, 1, nullptr},
      {"up on top", [] {}, [] { manage("up"); }, 0, nullptr},
      {"dn on bottom", [] { engine.layer = 0; }, [] { manage("dn"); }, 0, nullptr},
      {"merge", [] {}, alphaMerge, 1, "Unidas en Color"},
      {"merge bottom", [] { engine.layer = 0; }, alphaMerge, 0, "Falta una capa inferior"},
      {"merge hidden", [] { engine.doc.Hidden[1] = true; }, alphaMerge, 0, "Usa dos capas normales y visibles"},
      {"merge locked", [] { engine.doc.Protect[2] = true; }, alphaMerge, 0, "Usa dos capas normales y visibles"},
      {"merge mode", [] { engine.doc.Mix[2] = 3; }, alphaMerge, 0, "Usa dos capas normales y visibles"},
      {"merge clipped lower", [] { engine.doc.Clip[1] = true; }, alphaMerge, 0, "Usa dos capas normales y visibles"},
      {"merge blinking", [] { engine.doc.Blink[1] = true; }, alphaMerge, 0, "Usa capas estáticas"},
      {"merge animated", [] { engine.wig = 3; line(1, 1, 30, 30); }, alphaMerge, 0, "Usa capas estáticas"},
      {"merge under an animated clipped layer",
       [] {
         manage("add");
         engine.wig = 3;
         line(1, 1, 30, 30);
         engine.doc.Clip[size_t(engine.layer)] = true;
         engine.layer = 2;
       },
       alphaMerge, 0, "Usa capas estáticas"},
      {"merge under a blinking clipped layer",
       [] {
         manage("add");
         line(1, 1, 30, 30);
         engine.doc.Clip[size_t(engine.layer)] = true;
         engine.doc.Blink[size_t(engine.layer)] = true;
         engine.layer = 2;
       },
       alphaMerge, 0, "Usa capas estáticas"},
      {"merge under a clipped layer", [] { manage("add"); line(1, 1, 30, 30); engine.doc.Clip[size_t(engine.layer)] = true; engine.layer = 2; },
       alphaMerge, 1, "Unidas en Color"},
      {"duplicate", [] {}, [] { duplicateLayer(false); }, 1, nullptr},
      {"carbon", [] {}, [] { duplicateLayer(true); }, 1, nullptr},
      {"tint", [] { engine.ink = 5; }, tintLayer, 1, nullptr},
      {"wiglayer", [] { engine.wig = 4; }, wiggleLayer, 1, nullptr},
      {"empty", [] {}, emptyLayer, 1, nullptr},
      {"still", [] {}, toggleStill, 1, nullptr},
      {"skip", [] {}, toggleSkip, 1, nullptr},
      {"blink", [] {}, toggleBlink, 1, nullptr},
      {"under", [] {}, selectUnder, 0, nullptr},
      {"lastink", [] { engine.ink = 7; }, [] { lastStroke(true); }, 1, nullptr},
      {"lastsize", [] { engine.size = 20; }, [] { lastStroke(false); }, 1, nullptr},
      {"lastink on an empty layer", [] { manage("add"); }, [] { lastStroke(true); }, 0, nullptr},
      {"toggleGroup", [] { engine.doc.Group[2] = "A"; }, toggleGroup, 1, nullptr},
      {"toggleGroup without a group", [] {}, toggleGroup, 0, "Asigna primero un grupo"},
      {"rename", [] {}, [] { renameLayer("Luces"); }, 1, nullptr},
      {"rename empty", [] {}, [] { renameLayer(""); }, 0, nullptr},
      {"group", [] {}, [] { setGroup("A/B"); }, 1, nullptr},
      {"blend mode", [] {}, [] { setBlendMode(4); }, 1, nullptr},
      {"clip", [] {}, toggleClip, 1, nullptr},
      {"clip on the bottom", [] { engine.layer = 0; }, toggleClip, 0, "Falta una capa inferior"},
      {"lock", [] {}, toggleLock, 1, nullptr},
      {"assign folder", [] {}, [] { assignFolder("/P/Q/"); }, 1, nullptr},
      {"leave folder", [] {}, leaveFolder, 1, nullptr},
      {"folder visibility", [] { engine.doc.Group[1] = "P"; }, [] { folderVisibility("P"); }, 1, nullptr},
      {"folder lock", [] { engine.doc.Group[1] = "P"; }, [] { folderLock("P"); }, 1, nullptr},
  };
  for (const OpCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    drawn();
    c.prep();
    engine.message = "?";
    Doc before = engine.doc;
    EXPECT_EQ(checkpointsOf(c.op), c.checkpoints);
    if (c.message) {
      EXPECT_EQ(engine.message, c.message);
    }
    if (c.checkpoints == 0 && std::string(c.name) != "under") {
      EXPECT_TRUE(engine.doc == before);
    }
    EXPECT_TRUE(orderValid());
    bool inStack = false;
    for (int64_t i = 0; i < d().Count; i++) inStack |= d().Order[size_t(i)] == engine.layer;
    EXPECT_TRUE(inStack);
    for (const Stroke& s : d().Strokes) {
      bool ok = false;
      for (int64_t i = 0; i < d().Count; i++) ok |= d().Order[size_t(i)] == s.Layer;
      EXPECT_TRUE(ok) << "a stroke on a slot outside the stack";
    }
    expectReplayed();
    // One undo brings the page back as it was.
    if (c.checkpoints == 1) {
      undo();
      EXPECT_TRUE(engine.doc.Strokes == before.Strokes);
      EXPECT_EQ(engine.doc.Order, before.Order);
      EXPECT_EQ(engine.doc.Count, before.Count);
    }
  }
}

TEST_F(ToolsLayers, AddStopsAtTheLayerLimit) {
  start(1024, 1024);  // 48 layers
  ASSERT_EQ(maxLayers(), 48);
  while (d().Count < 48) manage("add");
  EXPECT_EQ(d().Count, 48);
  // The refusal comes before the checkpoint, so a full stack does not gain an undo step that
  // changes nothing.
  size_t cps = checkpointsOf([] { manage("add"); });
  EXPECT_EQ(cps, 0u);
  EXPECT_EQ(engine.message, "Límite de capas para este tamaño");
  EXPECT_EQ(d().Count, 48);
  // Duplicate and carbon copy refuse the same way.
  int64_t cur = engine.layer;
  EXPECT_EQ(checkpointsOf([] { duplicateLayer(true); }), 0u);
  EXPECT_EQ(engine.layer, cur);
  EXPECT_EQ(engine.message, "Límite de capas para este tamaño");
  EXPECT_TRUE(orderValid());
}

TEST_F(ToolsLayers, AddPutsTheNewLayerAboveTheCurrentOne) {
  // With the bottom layer current, the first free slot, 3, goes in at position 1, which turns 0,
  // 1, 2 into 0, 3, 1, 2. The name follows the slot number plus one, not the position.
  engine.layer = 0;
  d().Alt[3] = red;
  manage("add");
  EXPECT_EQ(engine.layer, 3);
  EXPECT_EQ((std::vector<int64_t>{d().Order[0], d().Order[1], d().Order[2], d().Order[3]}),
            (std::vector<int64_t>{0, 3, 1, 2}));
  EXPECT_EQ(d().Names[3], "Capa 4");
  EXPECT_EQ(d().Alt[3], red);  // only read while blinking
  EXPECT_EQ(d().Count, 4);
}

TEST_F(ToolsLayers, DeletedSlotsAreReusedAndNamedAfterTheSlot) {
  drawn();
  manage("add");  // slot 3 "Capa 4"
  manage("add");  // slot 4 "Capa 5"
  engine.layer = 1;
  // Leftover data on the slot about to be deleted. It must be gone once the slot is in use again,
  // or the new layer would inherit a foreign mask.
  d().Mask[1] = Bytes::of("junk");
  manage("del");
  EXPECT_EQ(engine.layer, 0);  // the one below
  EXPECT_EQ(strokesOn(1), 0u);
  EXPECT_FALSE(engine.layers[1][0]);
  // Slot 1 is the lowest free one again, so it is taken before slot 5 and gets its own default
  // name back, while slot 4 keeps "Capa 5".
  manage("add");
  EXPECT_EQ(engine.layer, 1);
  EXPECT_EQ(d().Names[1], "Capa 2");
  EXPECT_TRUE(d().Mask[1].empty());
  EXPECT_EQ(d().Names[4], "Capa 5");
  // Deleting the bottom layer selects the one that was above it.
  engine.layer = d().Order[0];
  int64_t above = d().Order[1];
  manage("del");
  EXPECT_EQ(engine.layer, above);
  EXPECT_TRUE(orderValid());
  expectReplayed();
}

TEST_F(ToolsLayers, DeleteKeepsOneLayer) {
  manage("del");
  manage("del");
  EXPECT_EQ(d().Count, 1);
  EXPECT_EQ(checkpointsOf([] { manage("del"); }), 0u);
  EXPECT_EQ(engine.message, "Conserva una capa");
}

TEST_F(ToolsLayers, MovesLeaveTheScrollAloneWhenRefused) {
  for (int i = 0; i < 6; i++) manage("add");
  // An arbitrary value that a refused move must leave alone; a move that succeeds recomputes the
  // scroll from the layer's position.
  layerList.scroll = 77;
  manage("up");  // the current layer is on top
  EXPECT_EQ(layerList.scroll, 77);
  manage("dn");
  EXPECT_EQ(layerList.scroll, std::max(int(d().Count) - position() - 3, 0));
}

TEST_F(ToolsLayers, MergeKeepsTheVisibleResultAndUndoesInOneStep) {
  put(box(4, 4, 40, 30, red), 1);
  put(box(20, 10, 60, 40, blue), 2);
  d().Opacity[1] = 50;
  Image before = page();
  // Kept to compare after the undo, since the merge replaces the strokes of both layers with a
  // single raster stroke.
  Slice<Stroke> strokes = d().Strokes;
  size_t cps = checkpointsOf(alphaMerge);
  EXPECT_EQ(cps, 1u);
  EXPECT_EQ(engine.layer, 1);
  EXPECT_EQ(d().Count, 2);
  ASSERT_EQ(strokesOn(1), 1u);
  EXPECT_EQ(kindOf(d().Strokes.back()), StrokeKind::raster);
  EXPECT_EQ(d().Strokes.back().Size, 1);
  // The 50 percent is now baked into the pixels. Leaving it on the layer would apply it twice.
  EXPECT_EQ(d().Opacity[1], 100);
  EXPECT_EQ(engine.message, "Unidas en Color");
  expectReplayed();
  Image after = page();
  ASSERT_EQ(after.px.size(), before.px.size());
  // Baking half opacity into 8-bit pixels rounds once more than composing live, so each byte may
  // differ by up to 2.
  for (size_t i = 0; i < after.px.size(); i++) ASSERT_NEAR(after.px[i], before.px[i], 2) << "byte " << i;
  undo();
  EXPECT_TRUE(d().Strokes == strokes);
  EXPECT_EQ(d().Count, 3);
  EXPECT_EQ(d().Opacity[1], 50);
  EXPECT_TRUE(page() == before);
}

TEST_F(ToolsLayers, MergeBakesPlacementAndClipping) {
  put(box(0, 0, 20, 20, red), 1);
  put(box(10, 10, 40, 40, blue), 2);
  // The lower layer's placement and the upper layer's clip both have to end up in the pixels. The
  // placement is then reset, or the merged image would be moved a second time. No opacity is
  // involved, so the page must match exactly.
  d().Place[1] = Placement{8, 4, 0};
  d().Clip[2] = true;
  Image before = page();
  alphaMerge();
  EXPECT_EQ(d().Place[1], Placement{});
  EXPECT_TRUE(page() == before);
  expectReplayed();
}

TEST_F(ToolsLayers, CarbonCopyMovesPenStrokesAndReinksFills) {
  drawn();
  engine.ink = 3;
  size_t before = d().Strokes.size();
  duplicateLayer(true);
  int64_t n = engine.layer;
  EXPECT_EQ(d().Names[n], "Tinta +");
  // Slot 2 holds two of the four strokes, so the copies are appended at indices 4 and 5, in the
  // order of their originals at 2 and 3.
  ASSERT_EQ(d().Strokes.size(), before + 2);
  const Stroke& fill = d().Strokes[before];
  const Stroke& pen = d().Strokes[before + 1];
  EXPECT_EQ(fill.Layer, n);
  EXPECT_EQ(fill.Ink, engine.colors[3]);
  // Only pen points are shifted, by 3 in x and y with V unchanged; a fill keeps its runs and just
  // takes the ink.
  EXPECT_TRUE(fill.Runs == d().Strokes[2].Runs);
  EXPECT_EQ(pen.Ink, engine.colors[3]);
  ASSERT_EQ(pen.Points.size(), d().Strokes[3].Points.size());
  for (size_t i = 0; i < pen.Points.size(); i++) {
    EXPECT_EQ(pen.Points[i].X, d().Strokes[3].Points[i].X + 3);
    EXPECT_EQ(pen.Points[i].Y, d().Strokes[3].Points[i].Y + 3);
    EXPECT_EQ(pen.Points[i].V, d().Strokes[3].Points[i].V);
  }
  expectReplayed();
}

TEST_F(ToolsLayers, DuplicateCopiesLookAndContent) {
  drawn();
  d().Mix[2] = 2;
  d().Opacity[2] = 40;
  d().Place[2] = Placement{3, -2, 90};
  d().Hidden[2] = true;
  duplicateLayer(false);
  int64_t n = engine.layer;
  EXPECT_EQ(d().Mix[n], 2);
  EXPECT_EQ(d().Opacity[n], 40);
  EXPECT_EQ(d().Place[n], (Placement{3, -2, 90}));
  // Visibility is the one setting here that is not copied: a duplicate of a hidden layer shows.
  EXPECT_FALSE(d().Hidden[n]);
  ASSERT_TRUE(engine.layers[n][0] && engine.layers[2][0]);
  EXPECT_TRUE(*engine.layers[n][0] == *engine.layers[2][0]);
}

TEST_F(ToolsLayers, StrokeEditsNeverTouchTheSnapshotsStrokes) {
  drawn();
  engine.ink = 9;
  tintLayer();
  // The newest snapshot holds the document from before the tint. Its stroke list must be a
  // separate one by now, because an edit in place would also recolour the history and make undo
  // useless.
  const Doc& old = hist.history.back().D;
  EXPECT_EQ(old.Strokes[3].Ink, engine.colors[0]);
  EXPECT_EQ(d().Strokes[3].Ink, engine.colors[9]);
  EXPECT_FALSE(old.Strokes.sameList(d().Strokes));
  // An eraser stroke keeps its ink and wiggle.
  engine.erase = true;
  line(1, 1, 40, 40);
  engine.erase = false;
  engine.ink = 4;
  engine.wig = 5;
  tintLayer();
  wiggleLayer();
  EXPECT_EQ(d().Strokes.back().Ink, engine.colors[9]);  // drawn with ink 9
  EXPECT_EQ(d().Strokes.back().Wiggle, 0);
  EXPECT_EQ(d().Strokes[3].Wiggle, 5);
  EXPECT_TRUE(engine.layers[2][1]);  // the wobble frames exist now
  expectReplayed();
}

TEST_F(ToolsLayers, LastStrokeOfTheLayerOnly) {
  drawn();
  // The last stroke of slot 1 is index 1, although index 3 is the last of the document.
  engine.layer = 1;
  engine.ink = 6;
  engine.size = 17;
  lastStroke(true);
  lastStroke(false);
  EXPECT_EQ(d().Strokes[1].Ink, engine.colors[6]);
  EXPECT_EQ(d().Strokes[1].Size, 17);
  EXPECT_NE(d().Strokes[3].Ink, engine.colors[6]);
  expectReplayed();
}

TEST_F(ToolsLayers, ToggleGroupTakesTheExactGroupFoldersTakeSubfolders) {
  manage("add");
  manage("add");
  d().Group[0] = "A";
  d().Group[2] = "A";
  d().Group[3] = "A/B";
  // "AB" starts with the same letter but is no subfolder of "A", so a bare prefix comparison would
  // wrongly catch it.
  d().Group[4] = "AB";
  engine.layer = 2;
  toggleGroup();
  EXPECT_TRUE(d().Hidden[0] && d().Hidden[2]);
  EXPECT_FALSE(d().Hidden[3] || d().Hidden[4]);
  // Slots 0 and 2 are already hidden and slot 3 is not. The folder is set as a whole rather than
  // flipped member by member, which would show two and hide one.
  folderVisibility("A");  // some member is visible: hide all
  EXPECT_TRUE(d().Hidden[0] && d().Hidden[2] && d().Hidden[3]);
  EXPECT_FALSE(d().Hidden[4]);
  folderVisibility("A");  // none visible: show all
  EXPECT_FALSE(d().Hidden[0] || d().Hidden[2] || d().Hidden[3]);
  folderLock("A/B");
  EXPECT_TRUE(d().Protect[3]);
  EXPECT_FALSE(d().Protect[0]);
}

TEST_F(ToolsLayers, FolderListHoldsEveryParentInByteOrder) {
  manage("add");
  d().Group[0] = "Personajes/Rostro";
  d().Group[1] = "Fondo";
  // Doubled and trailing slashes leave no empty folder names, and "Personajes" is listed although
  // no layer sits directly in it.
  d().Group[2] = "Personajes//Ojos/";
  d().Group[4] = "Libre";  // a free slot: not listed
  EXPECT_EQ(folderList(), (std::vector<std::string>{"Fondo", "Personajes", "Personajes/Ojos", "Personajes/Rostro"}));
}

TEST_F(ToolsLayers, RenameAndGroupTexts) {
  renameLayer("");
  EXPECT_EQ(d().Names[2], "Tinta");
  setGroup("A");
  setGroup("");
  EXPECT_TRUE(folderList().empty());
  assignFolder("//X/Y//");
  EXPECT_EQ(d().Group[2], "X/Y");
}

TEST_F(ToolsLayers, UnderSelectsTheLayerBelowTheTop) {
  engine.layer = 0;
  selectUnder();
  EXPECT_EQ(engine.layer, 1);
  // Deleting slot 1 selects slot 0 below it, and deleting slot 0 then selects slot 2. With one
  // layer left, selectUnder must keep it.
  manage("del");
  manage("del");
  int64_t only = engine.layer;
  selectUnder();
  EXPECT_EQ(engine.layer, only);
}

TEST_F(ToolsLayers, BlinkTakesTheInkAlsoWhenSwitchedOff) {
  engine.ink = 4;
  toggleBlink();
  EXPECT_TRUE(d().Blink[2]);
  // A different ink before switching off shows that Alt is written on both toggles, not only when
  // blinking starts.
  engine.ink = 8;
  toggleBlink();
  EXPECT_FALSE(d().Blink[2]);
  EXPECT_EQ(d().Alt[2], engine.colors[8]);
}

TEST_F(ToolsLayers, CommandIdsReachTheirOperations) {
  drawn();
  EXPECT_TRUE(layerCommand("add"));
  EXPECT_EQ(d().Count, 4);
  // This id only opens its popup. The return value tells whether the id was known, not whether the
  // document changed.
  EXPECT_TRUE(layerCommand("fusion"));
  EXPECT_EQ(kit.popup, "fusion");
  // A nonzero start shows that opening the folder list goes back to its first entry.
  layerList.folderStart = 16;
  EXPECT_TRUE(layerCommand("folders"));
  EXPECT_EQ(kit.popup, "folders");
  EXPECT_EQ(layerList.folderStart, 0);
  EXPECT_FALSE(layerCommand("nosuch"));
}
