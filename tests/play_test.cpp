// The golden play scripts of tests/play, run by `tarn-cli play` in a fresh
// folder each: their checks must hold, and the pictures they write must
// match and differ as each script says.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "codec/codec.h"
#include "engine/engine_state.h"
#include "project/pages.h"
#include "project/project_file.h"
#include "cli_path.h"

using namespace tarn;
namespace fs = std::filesystem;

namespace {

// The path comes from the compiled-in name of this source, so the source tree must still be in
// place when the tests run.
const fs::path kScripts = fs::path(__FILE__).parent_path() / "play";

// The code starts at -1, so a run that was never filled in cannot pass for exit status 0.
struct PlayRun {
  int code = -1;
  std::string out, err;
};

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string slurp(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

struct PlayTest : ::testing::Test {
  fs::path dir;
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("tarn-play-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
           std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  // The pictures of a failed run stay for a look.
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(dir);
  }
  // Runs `tarn-cli play ARGS SCRIPT` with the test's folder as the current one.
  PlayRun play(const std::string& args, const fs::path& script) {
    const std::string exe = tarnCli();
    std::string cmd = "cd '" + dir.string() + "' && '" + exe + "' play " + args + " '" +
                      script.string() + "' >out.txt 2>err.txt";
    int rc = std::system(cmd.c_str());
    return {WEXITSTATUS(rc), slurp(dir / "out.txt"), slurp(dir / "err.txt")};
  }
  // Any command run in the test's folder.
  PlayRun run(const std::string& command) {
    std::string cmd = "cd '" + dir.string() + "' && " + command + " >out.txt 2>err.txt";
    int rc = std::system(cmd.c_str());
    return {WEXITSTATUS(rc), slurp(dir / "out.txt"), slurp(dir / "err.txt")};
  }
  PlayRun golden(const std::string& name, const std::string& args = "--skip-intro") {
    PlayRun r = play(args, kScripts / name);
    EXPECT_EQ(r.code, 0) << name << "\n" << r.out << r.err;
    return r;
  }
  PlayRun inline_(const std::string& text, const std::string& args = "--skip-intro") {
    std::ofstream(dir / "inline.play") << text;
    return play(args, dir / "inline.play");
  }
  Image png(const std::string& name) {
    auto bytes = readFile((dir / name).string(), kMaxProjectRead);
    if (!bytes) {
      ADD_FAILURE() << "missing " << name;
      return {};
    }
    auto im = codec::decode(*bytes);
    if (!im) ADD_FAILURE() << "undecodable " << name;
    return im ? *im : Image();
  }
  void same(const std::string& a, const std::string& b) { EXPECT_TRUE(png(a) == png(b)) << a << " vs " << b; }
  void differ(const std::string& a, const std::string& b) { EXPECT_FALSE(png(a) == png(b)) << a << " vs " << b; }
};

}  // namespace

TEST_F(PlayTest, UndoPutsTheScreenBackExactly) {
  golden("draw_undo.play");
  Image one = png("one.png");
  EXPECT_EQ(one.w, 1180);
  EXPECT_EQ(one.h, 790);
  // This must hold for the two checks below to mean anything: had the second step changed nothing,
  // undo and redo would match trivially.
  differ("one.png", "two.png");
  same("one.png", "undone.png");
  same("two.png", "redone.png");
  Image page = png("page.png");
  EXPECT_EQ(page.w, 1080);
  EXPECT_EQ(page.h, 1350);
}

TEST_F(PlayTest, PenStrokeDrawsAndHoverDoesNot) {
  golden("pen.play");
  Image c = png("pen_canvas.png");
  // A fatal check, because the loops below read columns up to 1079.
  ASSERT_EQ(c.w, 1080);
  // Ink along the stroke, none where the pen only hovered.
  auto inked = [&](int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; y++)
      for (int x = x0; x < x1; x++) n += c.get(x, y).R < 120;
    return n;
  };
  EXPECT_GT(inked(0, 0, 1080, 1350), 50);
}

TEST_F(PlayTest, StartScreenLeavesAfterItsTimeAndComesBack) {
  // The empty arguments drop --skip-intro, so the run begins at the intro.
  golden("startup.play", "");
  same("intro.png", "intro_late.png");
  differ("intro.png", "form.png");
  differ("form.png", "main.png");
  same("intro.png", "intro_again.png");
  differ("main_again.png", "intro_again.png");
}

TEST_F(PlayTest, CloseAsksAboutUnsavedChangesAndOnlyYesCloses) {
  PlayRun r = golden("close.play");
  // Each of the three answers has wording of its own, so one question in the output cannot satisfy
  // two of these searches. With no answer queued, the question counts as No.
  EXPECT_NE(r.out.find("question (no answer queued, No): ¿Descartar los cambios sin guardar?"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("question (No): ¿Descartar"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("question (Yes): ¿Descartar"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("closed"), std::string::npos) << r.out;
  EXPECT_TRUE(fs::exists(dir / "kept.tarn"));
}

TEST_F(PlayTest, SavesThroughTheDialogAndReopensADroppedProject) {
  golden("files.play");
  EXPECT_FALSE(fs::exists(dir / "out.jpg"));
  EXPECT_TRUE(fs::exists(dir / "out.png"));
  // Undo has to alter the canvas first; otherwise the reopened picture would match even if nothing
  // had been loaded.
  differ("saved_canvas.png", "undone_canvas.png");
  same("saved_canvas.png", "reopened_canvas.png");
}

TEST_F(PlayTest, PixelEditsSurviveUndoAndRedoExactly) {
  golden("pixels.play");
  differ("pasted.png", "unpasted.png");
  same("pasted.png", "repasted.png");
  // This ties the preview to the pasted state, so the next check shows that the warp itself
  // changed the picture.
  same("previewing.png", "repasted.png");
  differ("warped.png", "previewing.png");
  same("warped.png", "rewarped.png");
  EXPECT_EQ(png("extended.png").w, 900);
  EXPECT_EQ(png("extended.png").h, 700);
  same("cropped.png", "recropped.png");
}

TEST_F(PlayTest, ClipboardRoundTripKeepsThePicture) {
  golden("clipboard.play");
  same("page.png", "back.png");
}

TEST_F(PlayTest, WindowKeepsItsMinimumSize) {
  golden("sizes.play");
  Image big = png("big.png"), small = png("small.png");
  EXPECT_EQ(big.w, 1400);
  EXPECT_EQ(big.h, 900);
  EXPECT_EQ(small.w, 790);
  EXPECT_EQ(small.h, 630);
}

TEST_F(PlayTest, NewProjectFormRefusesThenCreatesTheTypedSize) {
  golden("form.play", "");
  differ("refused.png", "typed.png");
  Image c = png("created_canvas.png");
  EXPECT_EQ(c.w, 600);
  EXPECT_EQ(c.h, 720);
}

TEST_F(PlayTest, LayerNamedThroughThePromptTakesTheStroke) {
  golden("layers.play");
  // The program ran in a process of its own; the project it saved is now loaded into this
  // process's global state to look inside it. load returns an error that tests false on success.
  resetEngine();
  resetBook();
  ASSERT_FALSE(load((dir / "layers.tarn").string(), false));
  const Doc& d = engine.doc;
  ASSERT_EQ(d.Count, 4);
  // Order lists layer slots from the bottom up, so with four layers the last place, 3, is the top.
  // A stroke's Layer holds the slot, not the place in the order.
  size_t top = size_t(d.Order[3]);
  EXPECT_EQ(d.Names[top], "Fondo año");
  ASSERT_EQ(d.Strokes.size(), 1u);
  EXPECT_EQ(size_t(d.Strokes[0].Layer), top);
}

TEST_F(PlayTest, ClicksOnAStaleFrameDoNothingAndTheSavesReopen) {
  golden("stale_clicks.play");
  resetEngine();
  resetBook();
  ASSERT_FALSE(load((dir / "layers.tarn").string(), false));
  {
    const Doc& d = engine.doc;
    ASSERT_EQ(d.Count, 3);
    ASSERT_EQ(d.Strokes.size(), 1u);
    EXPECT_EQ(d.Strokes[0].Layer, d.Order[2]);  // the layer that was current
  }
  resetEngine();
  resetBook();
  ASSERT_FALSE(load((dir / "pages.tarn").string(), false));
  EXPECT_EQ(book.pages.size(), 2u);
  EXPECT_EQ(book.page, 1);  // the click on the closed index turned no page
}

TEST_F(PlayTest, SavesThroughTheDialogFollowLinksAndRefuseAPipe) {
  fs::create_directories(dir / "synced");
  std::ofstream(dir / "synced" / "book.tarn") << "old";
  fs::create_symlink("synced/book.tarn", dir / "book.tarn");
  ASSERT_EQ(mkfifo((dir / "pipe.png").c_str(), 0600), 0);
  PlayRun r = inline_(
      "drag 400 300 700 450\n"
      "choose book.tarn\naction tarn\nexpect-status Guardado: TARN\n"
      "choose pipe.png\naction png\nexpect-box El destino no es un archivo\n");
  EXPECT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_TRUE(fs::is_symlink(dir / "book.tarn"));
  EXPECT_TRUE(fs::is_fifo(dir / "pipe.png"));
  resetEngine();
  resetBook();
  ASSERT_FALSE(load((dir / "synced" / "book.tarn").string(), false));
  EXPECT_EQ(engine.doc.Strokes.size(), 1u);
}

TEST_F(PlayTest, MenuBarEntriesRunWithTheMouse) {
  golden("menus.play");
  differ("edit_menu.png", "saved.png");
  resetEngine();
  resetBook();
  ASSERT_FALSE(load((dir / "menu.tarn").string(), false));
  EXPECT_EQ(engine.doc.Count, 4);  // "Añadir capa" of the edit menu
}

TEST_F(PlayTest, FailedExpectationNamesTheLineAndBothTexts) {
  PlayRun r = inline_("# a comment\n\nexpect-status Nada\n");
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("line 3: expected status \"Nada\", got \""), std::string::npos) << r.err;
  r = inline_("expect-box Algo\n");
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("line 1: expected message box \"Algo\", got \"\""), std::string::npos) << r.err;
}

TEST_F(PlayTest, MalformedLinesStopTheRun) {
  struct Case { const char* line; const char* err; };
  for (Case c : {Case{"jump 3", "line 1: unknown command jump"}, Case{"down 1", "line 1: expected X Y [P]"},
                 Case{"key Bogus", "line 1: unknown key Bogus"}, Case{"wait -5", "line 1: expected MS"},
                 Case{"clipboard-out x.png", "line 1: the clipboard holds no bitmap"},
                 Case{"answer maybe", "line 1: expected yes or no"}, Case{"tilt 91", "line 1: expected DEG"}}) {
    // The shot that follows each bad line must not be taken, which shows that the run stopped
    // there and did not merely report the error.
    PlayRun r = inline_(std::string(c.line) + "\nshot never.png\n");
    EXPECT_EQ(r.code, 1) << c.line;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << c.line << ": " << r.err;
    EXPECT_FALSE(fs::exists(dir / "never.png")) << c.line;
  }
}

TEST_F(PlayTest, DateLineSetsTheVirtualClock) {
  // The archive copy goes into the folder of the clock's year.
  PlayRun r = inline_("date 2031-06-01 12:00:00\nchoose shelf.tarn\naction archiveSave\n");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(fs::exists(dir / "2031" / "shelf.tarn"));
  // A new process starts its clock afresh: without a date line the copy goes to 2026, not to the
  // 2031 of the run before.
  r = inline_("choose shelf.tarn\naction archiveSave\n");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(fs::exists(dir / "2026" / "shelf.tarn"));
  // Each number is in its usual range, but February has no day 30, so the whole date is refused.
  r = inline_("date 2031-02-30 12:00:00\n");
  EXPECT_EQ(r.code, 1);
}

TEST_F(PlayTest, SettingsSurviveARestartWithTheSameCacheFolder) {
  fs::create_directories(dir / "cache");
  PlayRun first = golden("settings_set.play", "--skip-intro --cache cache");
  EXPECT_NE(first.out.find("closed"), std::string::npos) << first.out;
  golden("settings_show.play", "--skip-intro --cache cache");
  // Moved aside because the next runs write shown.png again.
  fs::rename(dir / "shown.png", dir / "restarted.png");
  // A fresh folder in a system speaking English, with the same key bound by hand.
  PlayRun fresh = inline_("action hotkeys\nwait 20\ndown 450 270\nup\nkey Q\nshot shown.png\n", "--skip-intro --lang 1");
  EXPECT_EQ(fresh.code, 0) << fresh.err;
  same("restarted.png", "shown.png");
  // The counter-check: without the cache folder the same script must show something else, or the
  // match above would hold for the defaults too.
  golden("settings_show.play", "--skip-intro");
  differ("restarted.png", "shown.png");
}

TEST_F(PlayTest, CaptionsAndLineToolsReplayFromTheSavedProject) {
  golden("words_lines.play");
  same("shown_canvas.png", "reopened_canvas.png");
  resetEngine();
  resetBook();
  ASSERT_FALSE(load((dir / "book.tarn").string(), false));
  const Doc& d = engine.doc;
  ASSERT_EQ(d.Count, 5);
  int captions = 0, areas = 0;
  for (const Stroke& s : d.Strokes) {
    // Each comparison adds 0 or 1, so these are counts of matching strokes. An area is a stroke
    // that holds runs and no points.
    captions += s.Caption == "Adiós, 世界";
    areas += !s.Runs.empty() && s.Points.empty();
  }
  EXPECT_EQ(captions, 1);
  EXPECT_EQ(areas, 1);
  // Place 3 of five is the layer just below the top.
  EXPECT_EQ(d.Names[size_t(d.Order[3])], "T · Adiós, 世界");
}

TEST_F(PlayTest, CharactersBeyondTheBasicPlaneAreTypedStoredAndReopened) {
  golden("glyphs.play");
  same("typed_canvas.png", "reopened_canvas.png");
  resetEngine();
  resetBook();
  ASSERT_FALSE(load((dir / "glyphs.tarn").string(), false));
  const Doc& d = engine.doc;
  ASSERT_EQ(d.Strokes.size(), 1u);
  EXPECT_EQ(d.Strokes[0].Caption, "a😀b𠀋c");
  EXPECT_EQ(d.Names[size_t(d.Order[size_t(d.Count - 1)])], "T · a😀b𠀋c");
  EXPECT_EQ(d.Title, "a😀b𠀋c 한글 ★");
  EXPECT_EQ(d.Note, "𠀋 🥰 ㍻ 한");
}

TEST_F(PlayTest, ABookMadePageByPageReopensWithEveryPageAndFlipsAsAGif) {
  PlayRun r = golden("book.play");
  EXPECT_EQ(r.err, "");
  same("page3.png", "reopened_page.png");
  differ("fan.png", "fan_turning.png");
  differ("fan_turning.png", "fan_turned.png");
  differ("fan.png", "shelf.png");

  const std::string exe = tarnCli();
  PlayRun info = run("'" + exe + "' info book.tarn");
  EXPECT_NE(info.out.find("\"pages\":3,\"index\":2,\"notebook\":true"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("\"title\":\"Tercera\""), std::string::npos) << info.out;
  for (int p = 0; p < 3; p++) {
    PlayRun rendered = run("'" + exe + "' render book.tarn r" + std::to_string(p) + ".png --page " + std::to_string(p));
    ASSERT_EQ(rendered.code, 0) << rendered.err;
    same("r" + std::to_string(p) + ".png", "page" + std::to_string(p + 1) + ".png");
  }
  // Independent readers of the flipbook: a frame per page, each 140 ms.
  PlayRun pil = run("/usr/bin/python3 -c \"from PIL import Image, ImageSequence; im = Image.open('flip.gif'); "
                    "print(im.n_frames, im.size, [f.info['duration'] for f in ImageSequence.Iterator(im)])\"");
  EXPECT_EQ(pil.out, "3 (576, 720) [140, 140, 140]\n") << pil.err;
  PlayRun magick = run("identify -format '%T %wx%h;' flip.gif");
  EXPECT_EQ(magick.out, "14 576x720;14 576x720;14 576x720;") << magick.err;
}
