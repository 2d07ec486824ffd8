// The platform handler: modal while it runs, opening and saving through the
// file dialogs, the extension check, the colour dialog, help and beep, the
// clipboard commands and the yearly archive copy.
#include "ui_app_fixture.h"

#include <filesystem>
#include <fstream>

#include "codec/codec.h"
#include "export/save_kinds.h"
#include "project/project_file.h"
#include "tools/layers.h"
#include "ui/native.h"
#include "ui/new_project.h"
#include "ui/screen_state.h"
#include "ui/studio.h"

using namespace tarn;
namespace fs = std::filesystem;

// Gives each test its own folder on disk, a record of beeps and a fresh 64 by 48 project. The base
// set-up has to run first: it resets the host and starts the program, so the beep hook and the
// closed start screen set here would otherwise be lost.
struct UiAppNativeTest : UiAppTest {
  std::string dir;
  std::vector<int> beeps;
  void SetUp() override {
    UiAppTest::SetUp();
    screen.intro = false;
    form.open = false;
    dir = testFolder("tarn-native").string();
    // The folder name ends in the process id, which the system can reuse, so leftovers of a run
    // that died before its TearDown are deleted first.
    fs::remove_all(dir);
    fs::create_directories(dir);
    host.beep = [this](int s) { beeps.push_back(s); };
    start(64, 48);
    // Comes after start so that the tests begin with nothing unsaved; a set mark would put a
    // discard question in front of "open" and "new".
    engine.dirty = false;
  }
  void TearDown() override {
    fs::remove_all(dir);
    UiAppTest::TearDown();
  }
  std::string path(const std::string& name) { return dir + "/" + name; }
};

// Neither fixture assigns windowsAction, so a file on disk after calling it directly shows that
// the program itself bound it to the working handler.
TEST_F(UiAppNativeTest, PlatformHookDefaultsToTheHandler) {
  EXPECT_TRUE(windowsAction);
  chosen = {path("a.png")};
  windowsAction("png");
  EXPECT_TRUE(fs::exists(path("a.png")));
}

TEST_F(UiAppNativeTest, HoldsModalWhileRunningAndEmptiesTheHitsAfter) {
  bool modalInside = false;
  // If the inner "help" were not dropped, it would call this same lambda again and the test would
  // recurse without end.
  host.ask = [&](const std::string&, int) {
    modalInside = app.modal;
    command("help");  // a command from a dialog's own message loop is dropped
    return kAnswerOk;
  };
  // A planted hit and a cleared redraw flag make the checks below meaningful: start-up itself
  // leaves redraw set.
  kit.hits.push_back({{0, 0, 10, 10}, [] {}});
  app.redraw = false;
  command("help");
  EXPECT_TRUE(modalInside);
  EXPECT_FALSE(app.modal);
  EXPECT_TRUE(app.redraw);
  EXPECT_TRUE(kit.hits.empty());
}

TEST_F(UiAppNativeTest, SaveKindsAndTheirExtensions) {
  struct Case { const char* id; const char* ext; };
  // The id and the extension often differ: "alpha" is still a png, "single" a tarn, and the three
  // animation ids all give gif. Commands that save nothing give an empty string.
  for (Case c : {Case{"tarn", "tarn"}, Case{"png", "png"}, Case{"alpha", "png"}, Case{"single", "tarn"},
                 Case{"process", "gif"}, Case{"clearGIF", "gif"}, Case{"flip", "gif"}, Case{"tif", "tif"},
                 Case{"pdf", "pdf"}, Case{"undo", ""}, Case{"open", ""}}) {
    EXPECT_EQ(saveExtension(c.id), c.ext) << c.id;
  }
}

TEST_F(UiAppNativeTest, SaveWithTheWrongExtensionWarnsAndWritesNothing) {
  // The extension is checked after the dialog returns, so one save dialog is recorded before the
  // warning appears.
  chosen = {path("a.jpg")};
  command("png");
  EXPECT_EQ(dialogKinds, (std::vector<std::string>{"png:save"}));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].first, "Usa la extensión .png");
  EXPECT_EQ(boxes[0].second, kAskWarning);
  EXPECT_FALSE(fs::exists(path("a.jpg")));
}

TEST_F(UiAppNativeTest, SavedProjectIsMarkedUnchangedAndSoundsWhenAsked) {
  engine.dirty = true;
  app.sound = true;
  // The upper-case ending is deliberate: the extension check must ignore case, and the file keeps
  // the name exactly as chosen.
  chosen = {path("Book.TARN")};
  command("tarn");
  EXPECT_TRUE(fs::exists(path("Book.TARN")));
  EXPECT_EQ(engine.message, "Guardado: TARN");
  EXPECT_FALSE(engine.dirty);
  EXPECT_EQ(beeps, (std::vector<int>{64}));
  // An export leaves the unsaved mark alone; no sound unless asked for.
  engine.dirty = true;
  app.sound = false;
  chosen = {path("a.png")};
  command("png");
  EXPECT_EQ(engine.message, "Guardado: PNG");
  EXPECT_TRUE(engine.dirty);
  // The single beep is still the one from the project save above.
  EXPECT_EQ(beeps.size(), 1u);
  auto png = codec::decode(*readFile(path("a.png"), kMaxProjectRead));
  ASSERT_TRUE(png);
  EXPECT_EQ(png->w, 64);
}

TEST_F(UiAppNativeTest, CancelledDialogDoesNothing) {
  // With no path queued, the fixture's dialog returns an empty string, which is how a cancel looks
  // to the handler. The "x" would be overwritten if a command went on to report something.
  engine.message = "x";
  command("png");
  command("open");
  command("base");
  EXPECT_EQ(engine.message, "x");
  EXPECT_TRUE(boxes.empty());
}

TEST_F(UiAppNativeTest, OpenAsksAboutUnsavedChangesFirst) {
  // save returns an error that tests false on success. The file holds the 64 wide project and the
  // next start makes a 32 wide one, so the width alone tells which of them is loaded.
  ASSERT_FALSE(save(path("b.tarn"), "tarn", 0));
  start(32, 32);
  engine.dirty = true;
  answers = {kAnswerNo};
  command("open");
  EXPECT_TRUE(dialogKinds.empty());  // No ends it before the dialog
  EXPECT_EQ(engine.doc.W, 32);
  answers = {kAnswerYes};
  chosen = {path("b.tarn")};
  command("open");
  EXPECT_EQ(dialogKinds, (std::vector<std::string>{"tarn:open"}));
  EXPECT_EQ(engine.doc.W, 64);
  EXPECT_FALSE(engine.dirty);
  EXPECT_EQ(engine.message, "Archivo abierto");
}

// "readora" and "ipsd": the discard question, the dialog of the kind, and
// a project of the file's one page, unturned, counted as changed; a refused
// file shows its message and changes nothing.
TEST_F(UiAppNativeTest, LayeredImportsAskFirstAndShowTheirRefusals) {
  for (const char* id : {"readora", "ipsd"}) {
    SCOPED_TRACE(id);
    const std::string kind = std::string(id) == "readora" ? "ora" : "psd";
    start(40, 30);
    ASSERT_FALSE(save(path("in." + kind), kind, 0));
    start(32, 32);
    engine.dirty = true;
    dialogKinds.clear();
    answers = {kAnswerNo};
    command(id);
    EXPECT_TRUE(dialogKinds.empty());
    EXPECT_EQ(engine.doc.W, 32);

    // The temporary stream is destroyed at the end of the statement, so the text is flushed and
    // the file closed before the command reads it.
    std::ofstream(path("bad." + kind)) << "not a layered file";
    answers = {kAnswerYes};
    chosen = {path("bad." + kind)};
    boxes.clear();
    command(id);
    EXPECT_EQ(engine.doc.W, 32);
    // Box 0 is the discard question and box 1 the refusal, which is why the message is looked up
    // at index 1.
    ASSERT_EQ(2u, boxes.size());
    EXPECT_EQ(kind == "ora" ? "Archivo ilegible" : "PSD inválido", boxes[1].first);

    screen.rotation = 1;
    screen.mirror = true;
    // The refused import left the project marked as changed, so the question comes again and needs
    // another Yes.
    answers = {kAnswerYes};
    chosen = {path("in." + kind)};
    command(id);
    EXPECT_EQ(dialogKinds.back(), kind + ":open");
    EXPECT_EQ(engine.doc.W, 40);
    EXPECT_EQ(engine.doc.Title, kind == "ora" ? "OpenRaster" : "PSD");
    EXPECT_TRUE(engine.dirty);
    EXPECT_EQ(0, screen.rotation);
    EXPECT_FALSE(screen.mirror);
  }
}

TEST_F(UiAppNativeTest, RecentPathOpensWithoutADialogAndFailuresShowAnErrorBox) {
  ASSERT_FALSE(save(path("c.tarn"), "tarn", 0));
  start(32, 32);
  // These four values are disturbed by hand so that their reset by a successful open can be seen.
  form.open = true;  // "Abrir..." of the new-project form
  layerList.scroll = 2;
  screen.angle = 30;
  kit.popup = "tabs";
  command("recent:" + path("c.tarn"));
  EXPECT_TRUE(dialogKinds.empty());
  EXPECT_EQ(engine.doc.W, 64);
  EXPECT_FALSE(form.open);
  EXPECT_EQ(layerList.scroll, 0);
  EXPECT_EQ(screen.angle, 0);
  EXPECT_TRUE(kit.popup.empty());
  EXPECT_EQ(engine.frame, 0);
  std::ofstream(path("bad.tarn")) << "{not json";
  command("recent:" + path("bad.tarn"));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].first, "Archivo ilegible");
  EXPECT_EQ(boxes[0].second, kAskError);
  // The width stays 64 because an unreadable file must leave the project opened before it in
  // place.
  EXPECT_EQ(engine.doc.W, 64);
}

TEST_F(UiAppNativeTest, BaseImageMarksThePageChanged) {
  Image im(8, 8);
  for (auto& b : im.px) b = 200;
  // The pointer from data() is used within the same statement, while the encoded bytes still
  // exist. Keeping it in a variable for a later write could leave it dangling.
  std::ofstream(path("p.png"), std::ios::binary).write(
      reinterpret_cast<const char*>(codec::encodePng(im).data()), std::streamsize(codec::encodePng(im).size()));
  chosen = {path("p.png")};
  command("base");
  EXPECT_EQ(dialogKinds, (std::vector<std::string>{"base:open"}));
  EXPECT_TRUE(engine.dirty);
  EXPECT_FALSE(engine.doc.Base.empty());
}

TEST_F(UiAppNativeTest, NewAsksAboutUnsavedChangesAndOpensTheForm) {
  engine.dirty = true;
  // With no answer queued, the fixture looks at the low four bits of the flags: 4 means a yes/no
  // box and gives No, anything else gives OK.
  command("new");
  EXPECT_FALSE(form.open);  // the unqueued question answered No
  answers = {kAnswerYes};
  command("new");
  EXPECT_TRUE(form.open);
}

TEST_F(UiAppNativeTest, ColourDialogSetsTheSlotOpaqueAndLeavesTheEraser) {
  RGBA seen{};
  host.chooseColor = [&](RGBA initial) -> std::optional<RGBA> {
    seen = initial;
    // The alpha of 0 is there to be overruled: {10, 20, 30, 0} must be stored in the slot as {10,
    // 20, 30, 255}.
    return RGBA{10, 20, 30, 0};
  };
  engine.ink = 3;
  engine.colors[3] = {1, 2, 3, 255};
  selectTool(6);
  command("rgb");
  EXPECT_EQ(seen, (RGBA{1, 2, 3, 255}));
  EXPECT_EQ(engine.colors[3], (RGBA{10, 20, 30, 255}));
  EXPECT_TRUE(engine.dirty);
  EXPECT_EQ(engine.tool, 0);
  // An empty optional stands for a cancelled dialog, which must not mark the project as changed.
  host.chooseColor = [](RGBA) { return std::optional<RGBA>(); };
  engine.dirty = false;
  command("rgb");
  EXPECT_FALSE(engine.dirty);
}

TEST_F(UiAppNativeTest, HelpAndChime) {
  command("help");
  ASSERT_EQ(boxes.size(), 1u);
  // Only the title and the start of the first help line are pinned, so the rest of the text can
  // change without breaking this test.
  EXPECT_TRUE(boxes[0].first.starts_with("TARN PAINT   \u2605   0.6\n\nB lápiz"));
  EXPECT_EQ(boxes[0].second, kAskInfo);
  command("chime");
  EXPECT_EQ(beeps, (std::vector<int>{64}));
}

// Fixes the local date so that the year folder has a known name. tm_year counts from 1900, so 126
// is stored and the folder becomes "2026"; tm_mon counts from 0, so 4 is May.
struct UiAppArchiveTest : UiAppNativeTest {
  void SetUp() override {
    UiAppNativeTest::SetUp();
    clockSource.localTime = [] {
      std::tm t{};
      t.tm_year = 2026 - 1900, t.tm_mon = 4, t.tm_mday = 3;
      return t;
    };
    fs::create_directories(path("shelf"));
  }
};

TEST_F(UiAppArchiveTest, WritesIntoTheYearFolderBesideTheChosenPath) {
  chosen = {path("shelf/Sketches.tarn")};
  command("archiveSave");
  EXPECT_FALSE(fs::exists(path("shelf/Sketches.tarn")));
  ASSERT_TRUE(fs::exists(path("shelf/2026/Sketches.tarn")));
  // The new folder is open to its owner alone (0700). The mask drops special bits such as an
  // inherited set-group-id, which would otherwise fail the comparison.
  EXPECT_EQ(fs::status(path("shelf/2026")).permissions() & fs::perms::all, fs::perms::owner_all);
  EXPECT_EQ(engine.message, path("shelf/2026"));
  ASSERT_FALSE(load(path("shelf/2026/Sketches.tarn"), false));
  EXPECT_EQ(engine.doc.W, 64);
}

TEST_F(UiAppArchiveTest, MissingFoldersOnTheWayAreMade) {
  chosen = {path("shelf/new/deeper/Sketches.tarn")};
  command("archiveSave");
  EXPECT_TRUE(boxes.empty()) << boxes[0].first;
  ASSERT_TRUE(fs::exists(path("shelf/new/deeper/2026/Sketches.tarn")));
  for (const char* made : {"shelf/new", "shelf/new/deeper", "shelf/new/deeper/2026"})
    EXPECT_EQ(fs::status(path(made)).permissions() & fs::perms::all, fs::perms::owner_all) << made;
  EXPECT_EQ(engine.message, path("shelf/new/deeper/2026"));
  // A file standing where a folder should be is still an error.
  std::ofstream(path("shelf/file")) << "x";
  chosen = {path("shelf/file/S.tarn")};
  command("archiveSave");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_FALSE(fs::exists(path("shelf/file/2026")));
}

TEST_F(UiAppArchiveTest, ExistingTargetAsksAndOnlyYesReplaces) {
  fs::create_directories(path("shelf/2026"));
  // Three bytes of "old" serve as the marker: a size of 3 means the file was left alone, and a
  // larger one means a project replaced it.
  std::ofstream(path("shelf/2026/S.tarn")) << "old";
  chosen = {path("shelf/S.tarn")};
  command("archiveSave");  // No
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].first, "¿Reemplazar el archivo anterior?");
  EXPECT_EQ(boxes[0].second, kAskYesNo);
  EXPECT_EQ(fs::file_size(path("shelf/2026/S.tarn")), 3u);
  chosen = {path("shelf/S.tarn")};
  answers = {kAnswerYes};
  command("archiveSave");
  EXPECT_GT(fs::file_size(path("shelf/2026/S.tarn")), 3u);
}

// Unlike a png save with a wrong ending, this ends silently, and before the year folder is
// created.
TEST_F(UiAppArchiveTest, PathWithoutTheProjectExtensionDoesNothing) {
  engine.message = "x";
  chosen = {path("shelf/S.png")};
  command("archiveSave");
  EXPECT_FALSE(fs::exists(path("shelf/2026")));
  EXPECT_EQ(engine.message, "x");
  EXPECT_TRUE(boxes.empty());
}

// Replaces the system clipboard with the bytes in board. Reading yields them for kClipDibV5 only
// and nothing for other formats. Pasted images are recorded instead of becoming layers.
struct UiClipboardCommandTest : UiAppNativeTest {
  ByteVec board;
  std::vector<std::pair<Image, std::string>> pasted;
  void SetUp() override {
    UiAppNativeTest::SetUp();
    host.readClipboard = [this](int f) -> Result<ByteVec> { return f == kClipDibV5 ? board : ByteVec(); };
    host.writeClipboard = [this](const ByteVec& b) {
      board = b;
      // A default Err means success; the busy case below returns one with a text.
      return Err();
    };
    clip.pasteLayer = [this](const Image& im, const std::string& title) { pasted.push_back({im, title}); };
  }
};

TEST_F(UiClipboardCommandTest, PastePrefersTheSystemClipboardThenTheOwnCopy) {
  Image red(2, 1);
  red.set(0, 0, {255, 0, 0, 255});
  // Red and alpha are both 128 here, so the exact comparison after the paste also covers a partly
  // transparent pixel.
  red.set(1, 0, {128, 0, 0, 128});
  board = buildDibV5(red);
  // Both sources are filled at once to test the order of preference; the widths, 2 against 3, show
  // which one was pasted.
  clip.localClip = std::make_shared<Image>(3, 3);
  command("paste");
  ASSERT_EQ(pasted.size(), 1u);
  EXPECT_EQ(pasted[0].second, "Portapapeles");
  EXPECT_EQ(pasted[0].first, red);
  board.clear();
  command("paste");
  ASSERT_EQ(pasted.size(), 2u);
  EXPECT_EQ(pasted[1].second, "Copia");
  EXPECT_EQ(pasted[1].first.w, 3);
  EXPECT_TRUE(boxes.empty());
  // With both sources empty nothing more is pasted, and an error box says so.
  clip.localClip.reset();
  command("paste");
  EXPECT_EQ(pasted.size(), 2u);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].first, kClipNoBitmap);
  EXPECT_EQ(boxes[0].second, kAskError);
}

TEST_F(UiClipboardCommandTest, ClipboardCommandCopiesTheOwnCopyAndReportsABusyClipboard) {
  command("clipboard");  // nothing copied yet: nothing happens
  clip.localClip = std::make_shared<Image>();  // an empty copy holds no image either
  command("clipboard");
  EXPECT_TRUE(board.empty());
  EXPECT_TRUE(boxes.empty());
  Image im(2, 2);
  im.set(1, 1, {0, 0, 255, 255});
  clip.localClip = std::make_shared<Image>(im);
  command("clipboard");
  EXPECT_EQ(board, buildDibV5(im));
  // The own copy is still held, so the failure can come only from the write. The single box
  // afterwards also shows that the successful copy before it raised none.
  host.writeClipboard = [](const ByteVec&) { return Err("busy"); };
  command("clipboard");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].first, kClipBusy);
  EXPECT_EQ(boxes[0].second, kAskError);
}
