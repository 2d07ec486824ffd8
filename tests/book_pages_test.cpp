// The sketchbook through its commands: turning pages keeps every page's
// strokes and undo steps, the page commands, single canvases, the browser's
// focus and the flipbook's refusals.
#include <gtest/gtest.h>

#include <fstream>

#include "book/browse.h"
#include "book/flipbook.h"
#include "book/page_turn.h"
#include "engine/engine_state.h"
#include "engine/history_state.h"
#include "export/save_kinds.h"
#include "project/capture.h"
#include "project/library_list.h"
#include "project/pages.h"
#include "project/project_file.h"
#include "ui/book_ui.h"
#include "ui/menus.h"
#include "ui/new_project.h"
#include "ui/screen_state.h"
#include "ui/studio.h"
#include "ui_app_fixture.h"

using namespace tarn;

namespace {

// Drives the sketchbook with the command ids given to action() and checks the global state they
// change. engine.doc is the open page, book.pages the stored list and hist the undo steps of the
// open page; turning moves pages between them. SetUp() runs the base set-up first, then opens a 96
// x 80 drawing, while line() and prompt() stand in for the pen and for typed text. A test that
// alters stored pages in place calls syncPage() first, so that the list holds the open page, edits
// a copy and puts it back as a new Slice.
struct BookPages : UiAppTest {
  void SetUp() override {
    UiAppTest::SetUp();
    start(96, 80);
    engine.doc.Title = "Hoja 01";
  }
  // Records one stroke, and so one undo step: a start and eight even samples at full pressure, the
  // last exactly on the end point. From (10, 10) to (80, 70) the first sample is (18.75, 17.5).
  static void line(double x0, double y0, double x1, double y1) {
    beginStroke(x0, y0, 1);
    for (int i = 1; i <= 8; i++) addSample(x0 + (x1 - x0) * i / 8, y0 + (y1 - y0) * i / 8, 1);
    endStroke();
  }
  static size_t pages() { return book.pages.size(); }
  // Needs a prompt opened by the action just before it, and the entry must be set before accept()
  // submits it. A failed ASSERT_TRUE leaves only this helper; the calling test goes on.
  static void prompt(const std::string& text) {
    ASSERT_TRUE(menus.prompt.submit);
    menus.prompt.entry = text;
    accept();
  }
};

// Starts again at 800 x 600 with its own paper, so values from the fixture's 96 x 80 page can't
// pass for copied ones. Page indices count from 0 while titles count from 1, hence page 1 is "Hoja
// 02".
TEST_F(BookPages, ANewPageKeepsTheSizeAndPaperOfThePageItFollows) {
  start(800, 600);
  engine.doc.Paper = {200, 230, 250, 255};
  engine.doc.PaperType = 2;
  action("nextpage");
  ASSERT_EQ(pages(), 2u);
  EXPECT_EQ(book.page, 1);
  EXPECT_EQ(engine.doc.W, 800);
  EXPECT_EQ(engine.doc.H, 600);
  EXPECT_EQ(engine.doc.Paper, (RGBA{200, 230, 250, 255}));
  EXPECT_EQ(engine.doc.PaperType, 2);
  EXPECT_EQ(engine.doc.Title, "Hoja 02");
  EXPECT_EQ(engine.doc.Date, today());
  EXPECT_EQ(engine.message, "Hoja 02");
  EXPECT_TRUE(book.notebook);
  EXPECT_TRUE(engine.dirty);
}

TEST_F(BookPages, ForwardOnTheLastPageAppendsAndPrevOnTheFirstStays) {
  action("forward");
  EXPECT_EQ(pages(), 2u);
  EXPECT_EQ(book.page, 1);
  action("prev");
  EXPECT_EQ(book.page, 0);
  action("prev");
  EXPECT_EQ(book.page, 0);
  EXPECT_EQ(pages(), 2u);
  // With two pages the valid indices are 0 and 1; turn() reports false for others and leaves the
  // open page alone.
  EXPECT_FALSE(turn(3));
  EXPECT_FALSE(turn(-1));
  EXPECT_EQ(book.page, 0);
}

// The first page has two strokes and the second one. After the undo the first page has one stroke
// and one step left, and both counts must still be 1 after going to the second page and back.
TEST_F(BookPages, EveryPageKeepsItsStrokesAndItsUndoStepsAcrossTurns) {
  line(10, 10, 80, 70);
  line(10, 70, 80, 10);
  action("nextpage");
  line(40, 5, 40, 75);
  EXPECT_EQ(engine.doc.Strokes.size(), 1u);
  action("prev");
  EXPECT_EQ(engine.doc.Strokes.size(), 2u);
  EXPECT_EQ(hist.history.size(), 2u);
  EXPECT_TRUE(hist.future.empty());
  action("undo");
  EXPECT_EQ(engine.doc.Strokes.size(), 1u);
  action("forward");
  EXPECT_EQ(engine.doc.Strokes.size(), 1u);
  EXPECT_EQ(hist.history.size(), 1u);
  action("prev");
  EXPECT_EQ(engine.doc.Strokes.size(), 1u) << "the undone stroke stays undone";
  EXPECT_EQ(hist.history.size(), 1u);
}

// The steps rebuilt are the smallest of the tail, the number of strokes and 40, and none for a
// negative tail. With a tail of 55 and 70 strokes there are 40 steps, and the oldest holds 70 - 40
// = 30 strokes.
TEST_F(BookPages, TheUndoTailRebuiltOnActivateKeepsAtMostFortySteps) {
  struct Case {
    int64_t tail;
    int strokes;
    size_t steps;
  } cases[] = {{55, 70, 40}, {40, 3, 3}, {0, 5, 0}, {2, 5, 2}, {-4, 5, 0}};
  for (const Case& c : cases) {
    Doc d = engine.doc;
    Stroke s;
    s.Layer = 2, s.Size = 3, s.Ink = {0, 0, 0, 255};
    s.Points = Slice<P>({P{10, 10, 1}, P{20, 20, 1}});
    d.Strokes = Slice<Stroke>(std::vector<Stroke>(size_t(c.strokes), s));
    d.UndoTail = c.tail;
    book.pages = Slice<Doc>({d, d});
    activate(1);
    EXPECT_EQ(hist.history.size(), c.steps) << c.tail << " of " << c.strokes;
    if (c.steps) EXPECT_EQ(hist.history.front().D.Strokes.size(), size_t(c.strokes) - c.steps) << "oldest first";
  }
}

// The page with 19 colours is opened first, while the swatches still have their earlier values, to
// show that it is ignored as a whole; the one with 20 then replaces them.
TEST_F(BookPages, APaletteOfAnyOtherLengthThanTwentyLeavesTheSwatches) {
  Doc d = engine.doc;
  d.Palette = Slice<RGBA>(std::vector<RGBA>(19, RGBA{1, 2, 3, 255}));
  Doc e = engine.doc;
  e.Palette = Slice<RGBA>(std::vector<RGBA>(20, RGBA{9, 8, 7, 255}));
  book.pages = Slice<Doc>({d, e});
  const auto before = engine.colors;
  activate(0);
  EXPECT_EQ(engine.colors, before);
  activate(1);
  EXPECT_EQ(engine.colors[0], (RGBA{9, 8, 7, 255}));
}

// Titles travel with their pages, but the message names the new position: the page titled "Hoja
// 03" moves to index 1 and the message says "Hoja 02". The open page follows the move, so
// book.page changes with it.
TEST_F(BookPages, MovingTheThirdPageLeftSwapsItWithTheSecondAndKeepsTheDrawing) {
  action("nextpage");
  action("nextpage");
  line(5, 5, 90, 75);
  const Slice<Stroke> drawn = engine.doc.Strokes;
  action("leftPage");
  EXPECT_EQ(book.page, 1);
  EXPECT_EQ(engine.message, "Hoja 02");
  EXPECT_TRUE(engine.doc.Strokes.sameList(drawn));
  EXPECT_EQ(book.pages[1].Title, "Hoja 03");
  EXPECT_EQ(book.pages[2].Title, "Hoja 02");
  action("rightPage");
  action("rightPage");  // already last
  EXPECT_EQ(book.page, 2);
  EXPECT_EQ(book.pages[2].Title, "Hoja 03");
}

// The spread is a new page at index 1, twice as wide as the page before it: 2048 gives 4096. At
// 2049 the command only sets a message, and neither the list nor the open page changes.
TEST_F(BookPages, ASpreadDoublesPagesUpTo2048PixelsWide) {
  start(2048, 16);
  // Switched on first, so the later check shows that making a spread turns it off.
  engine.axis = true;
  action("wide");
  EXPECT_EQ(engine.doc.W, 4096);
  EXPECT_EQ(engine.doc.Title, "Doble hoja");
  EXPECT_TRUE(engine.doc.Spread);
  EXPECT_FALSE(engine.axis);
  EXPECT_EQ(book.pages[1].W, 4096);
  // Drawn wholly to the right of the old 2048 pixel edge, in the part that exists only at the new
  // width.
  line(3000, 2, 4000, 12);
  EXPECT_EQ(engine.layers[2][0]->w, 4096) << "the layer images take the new width";

  // Drops the two pages made above, so the page count below speaks for the refused command alone.
  resetBook();
  start(2049, 16);
  action("wide");
  EXPECT_EQ(engine.message, "La hoja debe medir hasta 2048 px de ancho");
  EXPECT_EQ(pages(), 1u);
  EXPECT_EQ(engine.doc.W, 2049);
}

// The second stroke is drawn on the copy at index 1. If both pages shared one stroke list, the
// original would show two strokes after turning back. The stored copy has two because turning away
// writes the open page to the list.
TEST_F(BookPages, ADuplicateHasStrokesOfItsOwn) {
  line(10, 10, 80, 70);
  action("duplicatepage");
  ASSERT_EQ(pages(), 2u);
  EXPECT_EQ(engine.doc.Title, "Hoja 01 (copia)");
  EXPECT_EQ(engine.doc.Strokes.size(), 1u);
  line(10, 70, 80, 10);
  action("prev");
  EXPECT_EQ(engine.doc.Strokes.size(), 1u);
  EXPECT_EQ(book.pages[1].Strokes.size(), 2u);
}

TEST_F(BookPages, TitlesNotesAndTheBookNameComeFromThePrompt) {
  // 1,024 bytes of Latin, Cyrillic, Japanese and emoji text (20 bytes a piece).
  std::string mixed = "abcd";
  // 4 + 51 * 20 = 1024 bytes. The check below guards that sum against a change in the text or in
  // the encoding of this source.
  for (int i = 0; i < 51; i++) mixed += "añ Жж 日本 🎨";
  ASSERT_EQ(mixed.size(), 1024u);
  action("pagetitle");
  EXPECT_EQ(kit.popup, "Título de hoja");
  // Blanks around the typed title are trimmed.
  prompt("  Mar  ");
  EXPECT_EQ(engine.doc.Title, "Mar");
  action("note");
  EXPECT_EQ(kit.popup, "Nota");
  prompt("nota");
  action("bookname");
  // The prompt opens with the current name filled in. Accepting a name also makes the single
  // canvas a notebook.
  EXPECT_EQ(menus.prompt.entry, "Mi cuaderno");
  prompt("Viaje");
  EXPECT_EQ(book.bookName, "Viaje");
  EXPECT_TRUE(book.notebook);
  action("star");
  EXPECT_TRUE(engine.doc.Star);
  // Long mixed texts survive the file and draw without trouble.
  engine.doc.Note = mixed;
  // Set on engine.doc without syncPage(), so save() itself has to pick up the open page.
  engine.doc.Title = mixed;
  std::string file = (testFolder("book") / "t.tarn").string();
  std::filesystem::create_directories(testFolder("book"));
  ASSERT_FALSE(save(file, "tarn", 0));
  // Cleared so that the name, note and star checked next can only come from the file.
  resetBook();
  ASSERT_FALSE(load(file, false));
  EXPECT_EQ(engine.doc.Note, mixed);
  EXPECT_TRUE(engine.doc.Star);
  EXPECT_EQ(book.bookName, "Viaje");
  // Nothing is compared here; the views only have to paint with the long texts loaded.
  for (const char* view : {"fan", "index", "spread", "calendar"}) {
    action(view);
    appPaint();
  }
  std::filesystem::remove_all(testFolder("book"));
}

TEST_F(BookPages, ASingleCanvasIgnoresPageMovesAndRefusesTheFlipbook) {
  line(10, 10, 80, 70);
  // "nextpage" and "forward" aren't in the list, because on the last page they add a page and so
  // make a notebook.
  for (const char* id : {"prev", "leftPage", "rightPage"}) action(id);
  EXPECT_FALSE(book.notebook);
  EXPECT_LE(pages(), 1u);
  EXPECT_EQ(engine.doc.Strokes.size(), 1u);
  ByteVec out;
  EXPECT_EQ(flip(out).msg, "Crea otra hoja para animar");
  EXPECT_TRUE(out.empty());
  EXPECT_FALSE(book.notebook);
}

// Focus runs from -1, the cover, to the last page, here 2. A jump of 10 from the cover stops at 2,
// and flipSign holds the distance really covered, 2 - (-1) = 3, rather than the 10 asked for.
TEST_F(BookPages, TheBrowserFocusStopsAtTheLastPageAndAtTheCover) {
  action("nextpage");
  action("nextpage");
  action("prev");
  action("prev");
  action("fan");
  EXPECT_EQ(kit.popup, "fan");
  EXPECT_EQ(browse.focusPage, 0);
  nav(-1, true, now);
  EXPECT_EQ(browse.focusPage, -1);
  nav(-1, true, now);
  EXPECT_EQ(browse.focusPage, -1);
  nav(10, true, now);
  EXPECT_EQ(browse.focusPage, 2);
  EXPECT_EQ(browse.flipSign, 3);
  nav(1, true, now);
  EXPECT_EQ(browse.focusPage, 2);
  // Enter opens the focused page; from the cover it shows the first page.
  browse.focusPage = -1;
  openSelected();
  EXPECT_EQ(browse.focusPage, 0);
  EXPECT_EQ(kit.popup, "fan");
  browse.focusPage = 2;
  openSelected();
  EXPECT_TRUE(kit.popup.empty());
  EXPECT_EQ(book.page, 2);
}

// Every view is painted with the last page open, then the flipbook is refused for having more than
// 120 pages. The revision may rise by one at most, so the refusal has to come before the pages are
// walked.
TEST_F(BookPages, ABookOf500PagesBrowsesAndRefusesTheFlipbookBeforeTouchingAny) {
  syncPage();
  book.pages = Slice<Doc>(std::vector<Doc>(500, book.pages[0]));
  turnTo(499);
  screen.intro = false;
  form.open = false;
  for (const char* view : {"fan", "index", "spread", "calendar"}) {
    action(view);
    appPaint();
  }
  kit.popup.clear();
  turnTo(0);
  const uint64_t revision = engine.revision;
  ByteVec out;
  EXPECT_EQ(flip(out).msg, "Máximo 120 hojas en un GIF");
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(book.page, 0);
  EXPECT_LE(engine.revision, revision + 1);
}

// Making the flipbook visits other pages, so it has to put back the open page, its layers and both
// directions of its history. The undo beforehand leaves one step each way, and the final redo
// shows that the restored step still works.
TEST_F(BookPages, AfterTheFlipbookTheSamePageIsOpenWithTheSameHistory) {
  line(10, 10, 80, 70);
  action("nextpage");
  line(40, 5, 40, 75);
  line(5, 40, 90, 40);
  action("undo");
  const auto frames = engine.layers;
  ByteVec out;
  ASSERT_FALSE(flip(out));
  EXPECT_EQ(std::string(out.begin(), out.begin() + 6), "GIF89a");
  EXPECT_EQ(book.page, 1);
  EXPECT_EQ(engine.doc.Strokes.size(), 1u);
  EXPECT_EQ(hist.history.size(), 1u);
  EXPECT_EQ(hist.future.size(), 1u);
  EXPECT_EQ(engine.layers, frames);
  action("redo");
  EXPECT_EQ(engine.doc.Strokes.size(), 2u);
}

TEST_F(BookPages, OpeningAListedFileThatIsGoneOrNoProjectShowsWhyAndKeepsTheList) {
  const auto dir = testFolder("shelf");
  std::filesystem::create_directories(dir);
  const std::string text = (dir / "notes.tarn").string(), picture = (dir / "p.tarn").string();
  std::ofstream(text) << "not a project";
  std::ofstream(picture, std::ios::binary) << "\x89PNG\r\n\x1a\n";
  library.recent = {Item{(dir / "gone.tarn").string(), "gone", 2, {}}, Item{text, "notes", 1, {}},
                    Item{picture, "p", 1, {}}, Item{dir.string(), "folder", 1, {}}};
  const auto list = library.recent;
  line(10, 10, 80, 70);
  for (const Item& it : list) {
    answers.push_back(kAnswerYes);  // discard the drawing
    action("recent:" + it.Path);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().second, kAskError) << it.Path;
  }
  EXPECT_EQ(library.recent, list);
  EXPECT_EQ(engine.doc.Strokes.size(), 1u) << "the open project stays";
  std::filesystem::remove_all(dir);
}

TEST_F(BookPages, TheYearlyArchiveJoinsTheShelf) {
  const auto dir = testFolder("archive");
  std::filesystem::create_directories(dir);
  action("nextpage");
  // Queued ahead of the command as the answer to its file dialog. The capital extension is kept in
  // the shelf entry, and Count is the number of pages.
  chosen.push_back((dir / "Libro.TARN").string());
  action("archive");
  ASSERT_FALSE(library.recent.empty());
  EXPECT_NE(library.recent.front().Path.find("Libro.TARN"), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(library.recent.front().Path));
  EXPECT_EQ(library.recent.front().Count, 2);
  std::filesystem::remove_all(dir);
}

TEST_F(BookPages, OpeningAFileStraightensTheView) {
  std::filesystem::create_directories(testFolder("book"));
  std::string file = (testFolder("book") / "v.tarn").string();
  ASSERT_FALSE(save(file, "tarn", 0));
  screen.rotation = 3;
  screen.angle = 40;
  screen.mirror = true;
  action("recent:" + file);
  EXPECT_EQ(screen.rotation, 0);
  EXPECT_EQ(screen.angle, 0);
  EXPECT_FALSE(screen.mirror);
  std::filesystem::remove_all(testFolder("book"));
}

}  // namespace

namespace {

// Frames are scaled from 1000 x 500 to 720 x 360, and the square second page is stretched to that
// size too. Delays are hundredths of a second, so 5 and 40 read back as 50 and 400 ms. Loop 0
// means endless repetition.
TEST_F(BookPages, FlipbookFramesTakeTheOpeningPageSizeAndEachPageDelay) {
  start(1000, 500);
  engine.doc.Delay = 5;
  line(10, 10, 900, 400);
  action("nextpage");
  Doc& d = engine.doc;
  d.Delay = 40;
  // Brings the delay of 40 into the stored page before the list is copied; otherwise the copy
  // would hold the old one.
  syncPage();
  // The second page square: stretched into the frame of the first.
  std::vector<Doc> pages = book.pages.vec();
  pages[1].W = pages[1].H = 500;
  book.pages = Slice<Doc>(std::move(pages));
  activate(0);
  const auto dir = testFolder("flip");
  std::filesystem::create_directories(dir);
  const std::string gif = (dir / "f.gif").string();
  ASSERT_FALSE(save(gif, "flip", 0));
  EXPECT_EQ(book.page, 0);
  // Reads the GIF with Pillow, a decoder independent of this code. The test therefore needs
  // /usr/bin/python3 with that library, and a non-zero exit fails it.
  const std::string cmd = "/usr/bin/python3 -c \"from PIL import Image, ImageSequence; im = Image.open('" + gif +
                          "'); print(im.n_frames, [(f.size, f.info['duration']) for f in ImageSequence.Iterator(im)], "
                          "im.info['loop'])\" > " + (dir / "out").string();
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  std::ifstream f(dir / "out");
  std::string out((std::istreambuf_iterator<char>(f)), {});
  EXPECT_EQ(out, "2 [((720, 360), 50), ((720, 360), 400)] 0\n");
  std::filesystem::remove_all(dir);
}

}  // namespace

namespace {

TEST_F(BookPages, ABookOverTheProjectLimitIsRefusedAndTheOldFileStays) {
  const auto dir = testFolder("limit");
  std::filesystem::create_directories(dir);
  const std::string file = (dir / "big.tarn").string();
  std::ofstream(file) << "old contents";
  action("nextpage");
  // Two pages sharing 40 MB of base image bytes: 107 MB once written as base64.
  syncPage();
  std::vector<Doc> pages = book.pages.vec();
  const Bytes heavy(ByteVec(40'000'000, 7));
  for (Doc& d : pages) d.Base = heavy;
  book.pages = Slice<Doc>(std::move(pages));
  // The open page needs the bytes as well, since save() takes it from engine.doc. With the light
  // version there, only one heavy page of about 53 MB would be written, which is under the limit.
  engine.doc.Base = heavy;
  EXPECT_EQ(save(file, "tarn", 0).msg, "Proyecto mayor de 95 MB");
  std::ifstream f(file);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(f)), {}), "old contents");
  EXPECT_EQ(book.pages.size(), 2u);
  EXPECT_EQ(book.page, 1);
  std::filesystem::remove_all(dir);
}

}  // namespace
