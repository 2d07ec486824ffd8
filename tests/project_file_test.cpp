#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <unistd.h>

#include "codec/codec.h"
#include "engine/engine_state.h"
#include "project/system_messages.h"
#include "project/capture.h"
#include "project/file_ops.h"
#include "project/history.h"
#include "project/pages.h"
#include "export/save_kinds.h"
#include "project/project_file.h"
#include "project_fixture.h"

using namespace tarn;
using namespace projtest;

namespace {

struct ProjectFile : ::testing::Test {
  TempDir dir;
  // A copy taken before the test touches the table; TearDown and the loops over failures restore
  // from it.
  FileOps saved = fileOps();
  void SetUp() override {
    resetEngine();
    resetHistory();
    resetBook();
    start(64, 48);
  }
  void TearDown() override { fileOps() = saved; }
  // Draws seven samples from (4, y) to (58, y + 6), which stays inside the 64 by 48 page for the
  // heights used here.
  static void line(double y) {
    beginStroke(4, y, 1);
    for (int i = 1; i <= 6; i++) addSample(4 + 9 * i, y + i, 0.6);
    endStroke();
  }
};
using ProjectLoad = ProjectFile;
using ProjectSave = ProjectFile;
using ProjectAtomicWrite = ProjectFile;

// Everything that a failed load or save must leave as it was.
struct Current {
  Doc doc;
  std::vector<Doc> pages;
  int64_t page, layer;
  bool notebook;
  std::string name;
  size_t history;
  // Addresses only, compared and not owned: a layer image replaced by an identical one still
  // counts as a change.
  std::vector<const Image*> frames;
  static Current now() {
    // The values follow the order of the fields above, with the frames left empty for the loops
    // below. Empty frames are recorded as null, so a frame that appears or vanishes is noticed
    // too.
    Current c{engine.doc, book.pages.vec(), book.page, engine.layer, book.notebook, book.bookName, hist.history.size(), {}};
    for (auto& fs : engine.layers)
      for (auto& f : fs) c.frames.push_back(f.get());
    return c;
  }
  bool operator==(const Current& o) const {
    return doc == o.doc && pages == o.pages && page == o.page && layer == o.layer && notebook == o.notebook &&
           name == o.name && history == o.history && frames == o.frames;
  }
};

// A page with one stroke from corner to corner and one step of undo to restore. The 3.0 makes the
// coordinates doubles, since an int variable inside these braces would be a narrowing error.
Doc drawnPage(int w, int h, int64_t layer) {
  Doc d = page(w, h);
  d.Strokes = Slice<Stroke>({penStroke(layer, {{2, 2, 1}, {w - 3.0, h - 3.0, 0.5}})});
  d.UndoTail = 1;
  return d;
}

// The index is encoded as given, so callers can also make books with an index out of range. Back
// and Binding get values that a load can be checked for, while the jacket stays unset.
std::string bookText(std::vector<Doc> pages, int64_t index, bool notebook, const std::string& name) {
  Book b;
  b.Pages = Slice<Doc>(std::move(pages));
  b.Index = index;
  b.Notebook = notebook;
  b.Name = name;
  b.Back = png(4, 4);
  b.Binding = 3;
  return text(encodeBookRecord(b));
}

// Fault injection: counters and failing calls.
int calls[8];
enum { cCreate, cWrite, cFlush, cClose, cRename };
// How many of the next calls to takenCreate will claim that the name exists.
int takenNames = 0;
// Half of the data really reaches the file, so the writer is left with a partial temporary to
// clean up.
Err failWrite(FileHandle h, const uint8_t* p, size_t n) { calls[cWrite]++; systemFileOps().write(h, p, n / 2); return "write failed"; }
Err failFlush(FileHandle) { calls[cFlush]++; return "flush failed"; }
// The handle is really closed before the error is reported, so the test leaks none.
Err failClose(FileHandle h) { calls[cClose]++; systemFileOps().close(h); return "close failed"; }
Err failRename(const std::string&, const std::string&) { calls[cRename]++; return "rename failed"; }
Err countWrite(FileHandle h, const uint8_t* p, size_t n) { calls[cWrite]++; return systemFileOps().write(h, p, n); }
Err countFlush(FileHandle h) { calls[cFlush]++; return systemFileOps().flush(h); }
Err countClose(FileHandle h) { calls[cClose]++; return systemFileOps().close(h); }
Err countRename(const std::string& a, const std::string& b) { calls[cRename]++; return systemFileOps().rename(a, b); }
// With takenNames at 0 this only counts and passes the call on, which is why countEverything can
// install it for every test.
Err takenCreate(const std::string& path, FileHandle* h, bool* exists) {
  calls[cCreate]++;
  if (takenNames > 0) {
    takenNames--;
    *exists = true;
    return "File exists";
  }
  return systemFileOps().createNew(path, h, exists);
}
// Here exists is false: another name would not help, so the writer must give up and not retry.
Err refusedCreate(const std::string&, FileHandle*, bool* exists) {
  calls[cCreate]++;
  *exists = false;
  return "Permission denied";
}
Err failRead(FileHandle, uint8_t*, size_t, size_t*) { return "Input/output error"; }

// Call it before putting in a failing call, since it overwrites five entries of the table. It
// leaves read and takenNames alone.
void countEverything() {
  std::memset(calls, 0, sizeof calls);
  FileOps& ops = fileOps();
  ops.createNew = takenCreate;
  ops.write = countWrite;
  ops.flush = countFlush;
  ops.close = countClose;
  ops.rename = countRename;
}

}  // namespace

TEST_F(ProjectLoad, SinglePageOpensAsOneUnboundPage) {
  std::string path = dir.file("page.tarn");
  Doc d = drawnPage(40, 30, 1);
  d.Order[0] = 2, d.Order[1] = 0, d.Order[2] = 1;  // slot 1 on top
  // A single page opens at its only page whatever its Index says.
  writeText(path, text(encodeDoc(d)).insert(1, "\"Index\":3,"));
  // A stroke, a running trial and another name are left in the open project, so the checks below
  // show that load clears them.
  line(10);
  hist.trial = true;
  book.bookName = "Otro";
  ASSERT_EQ(load(path, false).msg, "");
  ASSERT_EQ(book.pages.size(), 1u);
  EXPECT_FALSE(book.notebook);
  EXPECT_EQ(book.page, 0);
  EXPECT_EQ(book.bookName, "Mi cuaderno");
  EXPECT_FALSE(hist.trial);
  EXPECT_EQ(engine.doc.W, 40);
  EXPECT_TRUE(engine.doc.Strokes == d.Strokes);
  // Slot 1 is both the top of the order and the layer of the stroke, so its frame is filled while
  // slot 2 has none.
  EXPECT_EQ(engine.layer, 1);
  EXPECT_TRUE(engine.layers[1][0]);  // replayed
  EXPECT_FALSE(engine.layers[2][0]);
  EXPECT_EQ(hist.history.size(), 1u);  // the undo tail

  // Saved again, it is still a bare page.
  ASSERT_EQ(save(path, "tarn", 0).msg, "");
  std::string s = readText(path);
  // A book record begins with the key Back; a bare page does not.
  EXPECT_FALSE(s.starts_with("{\"Back\""));
  auto b = parseBook(span(s));
  ASSERT_TRUE(b);
  // Null Pages mark a file that holds a single page, which is then found in page.
  EXPECT_TRUE(b->Pages.isNull());
  EXPECT_EQ(b->page.W, 40);
}

TEST_F(ProjectLoad, SketchbookFlagIndexAndName) {
  struct Case {
    int pages;
    int64_t index;
    bool notebook;
    const char* name;
    bool wantNotebook;
    const char* wantName;
  };
  const Case cases[] = {
      {1, 0, true, "Viaje", true, "Viaje"},
      {1, 0, false, "", false, "Mi cuaderno"},
      {2, 1, false, "", true, "Mi cuaderno"},
      {3, 2, true, "Tres", true, "Tres"},
  };
  // Several pages make a notebook even when the flag is off, while a single page needs the flag.
  // An empty name becomes the default one.
  for (const Case& c : cases) {
    std::vector<Doc> pages;
    // The widths are 32, 40 and 48, so the width of the open page tells which one was opened:
    // index 2 must give 48.
    for (int i = 0; i < c.pages; i++) pages.push_back(drawnPage(32 + 8 * i, 24, 2));
    std::string path = dir.file("book.tarn");
    writeText(path, bookText(pages, c.index, c.notebook, c.name));
    ASSERT_EQ(load(path, false).msg, "") << c.pages;
    EXPECT_EQ(book.notebook, c.wantNotebook) << c.pages;
    EXPECT_EQ(book.bookName, c.wantName);
    EXPECT_EQ(book.page, c.index);
    EXPECT_EQ(book.pages.size(), size_t(c.pages));
    EXPECT_EQ(engine.doc.W, 32 + 8 * c.index);
    EXPECT_EQ(book.binding, 3);
    EXPECT_EQ(book.back, png(4, 4));
    EXPECT_TRUE(book.jacket.isNull());
  }
}

TEST_F(ProjectLoad, LegacyPageOpensWithThreeLayers) {
  Doc d = drawnPage(32, 32, 2);
  // A count of zero stands for a page without a layer list; load has to supply the three layers
  // with their names and opacity.
  d.Count = 0;
  std::string path = dir.file("old.tarn");
  writeText(path, text(encodeDoc(d)));
  ASSERT_EQ(load(path, false).msg, "");
  EXPECT_EQ(engine.doc.Count, 3);
  EXPECT_EQ(engine.doc.Names[0], "Boceto");
  EXPECT_EQ(engine.doc.Names[1], "Tinta");
  EXPECT_EQ(engine.doc.Names[2], "Detalle");
  EXPECT_EQ(engine.doc.Opacity[2], 100);
}

TEST_F(ProjectLoad, FailuresLeaveTheProjectUntouched) {
  line(10);
  line(20);
  book.notebook = true;
  book.bookName = "Actual";
  syncPage();
  Current before = Current::now();

  Doc good = drawnPage(32, 24, 2), bad = drawnPage(8, 24, 2), badBase = drawnPage(32, 24, 2);
  badBase.Base = Bytes::of(std::string_view("not an image"));
  std::string doc = text(encodeDoc(good));
  std::string tooLong = doc + std::string(kMaxProjectRead + 1 - doc.size(), ' ');
  struct Case {
    const char* name;
    std::string content;
    std::string want;
  };
  const Case cases[] = {
      {"garbage", "garbage", "Archivo ilegible"},
      {"wrong shape", "{\"W\":\"32\"}", "Archivo ilegible"},
      {"index past the pages", bookText({good}, 1, true, ""), "Índice inválido"},
      {"negative index", bookText({good, good}, -1, true, ""), "Índice inválido"},
      {"a bad second page", bookText({good, bad}, 0, true, ""), "Proyecto inválido"},
      {"a base that does not decode", text(encodeDoc(badBase)), codec::kTooLarge},
      {"96 MiB + 1 byte", tooLong, "Archivo ilegible"},
  };
  for (const Case& c : cases) {
    std::string path = dir.file("bad.tarn");
    writeText(path, c.content);
    EXPECT_EQ(load(path, false).msg, c.want) << c.name;
    EXPECT_TRUE(Current::now() == before) << c.name;
  }
  EXPECT_EQ(load(dir.file("missing.tarn"), false).msg, kNotFound);
  EXPECT_EQ(load(dir.path.string(), false).msg, kIsAFolder);
  fileOps().read = failRead;
  writeText(dir.file("x.tarn"), doc);
  EXPECT_EQ(load(dir.file("x.tarn"), false).msg, "Input/output error");
}

TEST_F(ProjectLoad, FileOfExactlyTheLimitOpens) {
  std::string doc = text(encodeDoc(drawnPage(32, 24, 2)));
  std::string path = dir.file("big.tarn");
  // Padded with line ends to exactly kMaxProjectRead bytes, the largest size that still opens.
  writeText(path, doc + std::string(kMaxProjectRead - doc.size(), '\n'));
  EXPECT_EQ(load(path, false).msg, "");
  EXPECT_EQ(engine.doc.W, 32);
}

TEST_F(ProjectLoad, ImageBecomesTheBase) {
  line(10);
  std::string path = dir.file("photo.png");
  writeText(path, text(*png(20, 10).ref));
  engine.doc.BaseOpacity = 40;
  size_t steps = hist.history.size();
  ASSERT_EQ(load(path, true).msg, "");
  EXPECT_FALSE(engine.doc.Base.empty());
  EXPECT_EQ(engine.doc.BaseOpacity, 100);
  EXPECT_EQ(hist.history.size(), steps + 1);
  EXPECT_TRUE(engine.base);

  Current before = Current::now();
  writeText(path, "not an image");
  EXPECT_EQ(load(path, true).msg, codec::kTooLarge);
  EXPECT_EQ(load(dir.file("none.png"), true).msg, kNotFound);
  EXPECT_TRUE(Current::now() == before);
}

TEST_F(ProjectSave, SaveLoadSaveIsByteIdentical) {
  for (bool notebook : {false, true}) {
    // SetUp runs once for the whole test, so the second round needs its own clean start.
    resetEngine();
    resetHistory();
    resetBook();
    start(64, 48);
    line(10);
    line(30);
    book.notebook = notebook;
    if (notebook) book.bookName = "Cuaderno <1>";
    std::string a = dir.file("a.tarn"), b = dir.file("b.tarn");
    ASSERT_EQ(save(a, "tarn", 0).msg, "");
    // Only the notebook is written as a book record; the other round yields a bare page, so both
    // forms are covered.
    EXPECT_EQ(readText(a).starts_with("{\"Back\":"), notebook);
    ASSERT_EQ(load(a, false).msg, "");
    ASSERT_EQ(save(b, "tarn", 0).msg, "");
    EXPECT_EQ(readText(a), readText(b)) << notebook;
    EXPECT_EQ(dir.temporaries(), 0);
  }
}

TEST_F(ProjectSave, SingleWritesTheCurrentPageAlone) {
  line(10);
  // With the notebook flag on, a normal save would write a book record, so the bare page found
  // below is due to the kind "single".
  book.notebook = true;
  std::string path = dir.file("page.tarn");
  ASSERT_EQ(save(path, "single", 0).msg, "");
  auto b = parseBook(span(readText(path)));
  ASSERT_TRUE(b);
  EXPECT_TRUE(b->Pages.isNull());
  EXPECT_TRUE(b->page.Strokes == engine.doc.Strokes);
  EXPECT_EQ(b->page.Palette.size(), 20u);  // stored first
  EXPECT_FALSE(b->page.Thumb.empty());
}

TEST_F(ProjectSave, PngIsTheRenderedPage) {
  line(10);
  std::string path = dir.file("page.png");
  ASSERT_EQ(save(path, "png", 0).msg, "");
  std::string s = readText(path);
  auto im = codec::decode(span(s));
  ASSERT_TRUE(im);
  EXPECT_EQ(im->w, 64);
  EXPECT_EQ(im->h, 48);
  // The stroke runs from (4, 10) to (58, 16), so this pixel is bare paper.
  EXPECT_EQ(im->get(0, 40).A, 255);  // paper is opaque
}

TEST_F(ProjectSave, RefusedKindsWriteNothing) {
  // The process exports of a page without strokes, and the flipbook of a single page.
  for (const char* kind : {"process", "mp4", "avi"}) {
    std::string path = dir.file(std::string("out.") + kind);
    EXPECT_EQ(save(path, kind, 0).msg, "Aún no hay trazos") << kind;
    EXPECT_FALSE(std::filesystem::exists(path)) << kind;
  }
  // The flipbook of a single page refuses and writes nothing either.
  EXPECT_EQ(save(dir.file("out.gif"), "flip", 0).msg, "Crea otra hoja para animar");
  EXPECT_FALSE(std::filesystem::exists(dir.file("out.gif")));
  EXPECT_EQ(save(dir.file("any.x"), "whatever", 0).msg, "");  // unknown kinds write the project
  EXPECT_TRUE(parseBook(span(readText(dir.file("any.x")))));
}

TEST_F(ProjectSave, FailuresKeepTheOldFile) {
  line(10);
  std::string path = dir.file("keep.tarn");
  struct Case {
    const char* name;
    void (*inject)();
    const char* want;
  };
  const Case cases[] = {
      {"write", [] { fileOps().write = failWrite; }, "write failed"},
      {"flush", [] { fileOps().flush = failFlush; }, "flush failed"},
      {"close", [] { fileOps().close = failClose; }, "close failed"},
      {"rename", [] { fileOps().rename = failRename; }, "rename failed"},
      {"create", [] { fileOps().createNew = refusedCreate; }, "Permission denied"},
      {"too big", [] { engine.doc.Base = Bytes(ByteVec(75'000'000, 7)); }, "Proyecto mayor de 95 MB"},
  };
  for (const char* kind : {"tarn", "single"})
    for (const Case& c : cases) {
      writeText(path, "old contents");
      Doc keep = engine.doc;
      c.inject();
      EXPECT_EQ(save(path, kind, 0).msg, c.want) << c.name;
      fileOps() = saved;
      engine.doc.Base = keep.Base;
      EXPECT_EQ(readText(path), "old contents") << c.name;
      EXPECT_EQ(dir.temporaries(), 0) << c.name;
    }
  EXPECT_EQ(save(dir.file("no/such/dir/x.tarn"), "tarn", 0).msg, kNotFound);
  writeText(dir.file("plain"), "file");
  EXPECT_EQ(save(dir.file("plain/x.tarn"), "tarn", 0).msg, kNotAFolder);
}

TEST_F(ProjectAtomicWrite, FirstErrorInOrderWriteFlushClose) {
  struct Case {
    bool write, flush, close;
    const char* want;
    int flushes;
  };
  const Case cases[] = {
      {true, true, true, "write failed", 0},
      {false, true, true, "flush failed", 1},
      {false, false, true, "close failed", 1},
      {false, false, false, "", 1},
  };
  std::string path = dir.file("f.txt");
  // The earliest error is the one reported: if flush and close both fail, the message is that of
  // flush. After a failed write there is no flush, yet the file is still closed exactly once.
  for (const Case& c : cases) {
    writeText(path, "old");
    countEverything();
    if (c.write) fileOps().write = failWrite;
    if (c.flush) fileOps().flush = failFlush;
    if (c.close) fileOps().close = failClose;
    EXPECT_EQ(atomicWrite(path, span("new data")).msg, c.want);
    EXPECT_EQ(calls[cFlush], c.flushes);
    EXPECT_EQ(calls[cClose], 1);
    // An empty message means success, and only then may the rename happen. In the other cases the
    // old file is never touched.
    EXPECT_EQ(calls[cRename], c.want[0] ? 0 : 1);
    EXPECT_EQ(readText(path), c.want[0] ? "old" : "new data");
    EXPECT_EQ(dir.temporaries(), 0);
    fileOps() = saved;
  }
}

TEST_F(ProjectAtomicWrite, TakenNamesAreRetried) {
  countEverything();
  takenNames = 2;
  std::string path = dir.file("n.txt");
  EXPECT_EQ(atomicWrite(path, span("x")).msg, "");
  // Two names are reported as taken and the third is accepted, which makes three calls.
  EXPECT_EQ(calls[cCreate], 3);
  EXPECT_EQ(readText(path), "x");

  countEverything();
  fileOps().createNew = refusedCreate;
  EXPECT_EQ(atomicWrite(path, span("y")).msg, "Permission denied");
  // One call and no retry, because the error did not say that the name exists.
  EXPECT_EQ(calls[cCreate], 1);
  EXPECT_EQ(calls[cWrite], 0);
  EXPECT_EQ(readText(path), "x");
}

TEST_F(ProjectAtomicWrite, ReplacesInPlaceAndWorksWithoutAFolder) {
  std::string path = dir.file("r.txt");
  writeText(path, "a much longer old content");
  // Empty data is a valid write: it leaves an empty file, with nothing of the longer old text
  // behind it.
  EXPECT_EQ(atomicWrite(path, span("")).msg, "");
  EXPECT_EQ(readText(path), "");
  EXPECT_EQ(atomicWrite(path, span("new")).msg, "");
  EXPECT_EQ(readText(path), "new");
  auto cwd = std::filesystem::current_path();
  // A bare file name has no folder part, so the write has to work in the current folder. The old
  // one is put back before the checks, as it belongs to the whole process.
  std::filesystem::current_path(dir.path);
  EXPECT_EQ(atomicWrite("here.txt", span("h")).msg, "");
  std::filesystem::current_path(cwd);
  EXPECT_EQ(readText(dir.file("here.txt")), "h");
  EXPECT_EQ(dir.temporaries(), 0);
}

TEST_F(ProjectFile, ReadFileStopsAtTheLimit) {
  std::string path = dir.file("ten");
  writeText(path, "0123456789");
  struct Case { size_t limit; const char* want; bool tooLong; };
  const Case cases[] = {{10, "0123456789", false}, {11, "0123456789", false}, {9, "012345678", true}, {0, "", true}};
  for (const Case& c : cases) {
    // Preset to the opposite of the expected answer, so readFile must set the flag both ways. A
    // limit of 10 for ten bytes is not too long; a limit of 9 returns the first nine bytes and
    // raises the flag, without an error.
    bool tooLong = !c.tooLong;
    auto r = readFile(path, c.limit, &tooLong);
    ASSERT_TRUE(r);
    EXPECT_EQ(text(*r), c.want);
    EXPECT_EQ(tooLong, c.tooLong) << c.limit;
  }
  writeText(path, "");
  auto r = readFile(path, 5);
  // An empty file is a successful read of no bytes, distinct from a failed one. The flag argument
  // may be left out.
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->empty());
}
