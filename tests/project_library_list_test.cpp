// The shelf's list of recent project files: who is at its head, its limit,
// the names it shows, and files it cannot read.
#include <gtest/gtest.h>

#include "engine/engine_state.h"
#include "engine/history_state.h"
#include "project/library_list.h"
#include "project/pages.h"
#include "project_fixture.h"

using namespace tarn;
using projtest::TempDir;

namespace {

// Every test starts from reset global state and a fresh 64 by 48 page. The order of the two fields
// matters, since folder is read from dir while the fixture is being built.
struct LibraryList : ::testing::Test {
  TempDir dir;
  std::string folder = dir.path.string();
  void SetUp() override {
    resetEngine();
    resetBook();
    resetHistory();
    resetLibrary();
    start(64, 48);
  }
  std::vector<std::string> paths() const {
    std::vector<std::string> p;
    for (const Item& it : library.recent) p.push_back(it.Path);
    return p;
  }
  // The list as the next start-up reads it.
  std::vector<Item> reread() const {
    // readList replaces the global list, so the current one is set aside and put back. The caller
    // can then compare the written list with library.recent.
    LibraryState keep = library;
    readList(folder);
    std::vector<Item> got = library.recent;
    library = keep;
    return got;
  }
};

TEST_F(LibraryList, RememberingTwiceKeepsOneEntryAtTheHead) {
  remember(folder, "/a/one.tarn");
  remember(folder, "/a/two.tarn");
  remember(folder, "/a/one.tarn");
  EXPECT_EQ(paths(), (std::vector<std::string>{"/a/one.tarn", "/a/two.tarn"}));
  // Whole items are compared here, so name, count and art must survive the file as well as the
  // path.
  EXPECT_EQ(reread(), library.recent);
}

TEST_F(LibraryList, TheTwentyFifthFilePushesOutTheOldest) {
  for (int i = 0; i < 25; i++) remember(folder, "/f/" + std::to_string(i) + ".tarn");
  ASSERT_EQ(library.recent.size(), kShelfLimit);
  EXPECT_EQ(library.recent.front().Path, "/f/24.tarn");
  // The files are numbered 0 to 24. With 24 places, number 24 is at the head, number 0 has dropped
  // out and number 1 is last.
  EXPECT_EQ(library.recent.back().Path, "/f/1.tarn");
  EXPECT_EQ(reread().size(), kShelfLimit);
}

TEST_F(LibraryList, NameCountAndArtFollowTheProject) {
  struct Case {
    bool notebook;
    std::string bookName;
    std::string path;
    std::string shown;
  } cases[] = {
      {false, "Viaje", "/home/u/Hoja suelta.tarn", "Hoja suelta.tarn"},  // a single canvas: the file name
      {true, "Mi cuaderno", "C:\\docs\\libro.tarn", "libro.tarn"},       // the default name: the file name
      {true, "", "rel.tarn", "rel.tarn"},
      {true, "Viaje", "/home/u/v.tarn", "Viaje"},
  };
  for (const Case& c : cases) {
    // The four paths differ, so each round puts a new item at the head, and front() is the case
    // just remembered.
    book.notebook = c.notebook;
    book.bookName = c.bookName;
    remember(folder, c.path);
    EXPECT_EQ(library.recent.front().Name, c.shown) << c.path;
    EXPECT_EQ(library.recent.front().Count, 1);
    EXPECT_EQ(library.recent.front().Art, book.pages[0].Thumb) << "no cover: the first page's thumbnail";
  }
  // Once the book has a jacket, the item takes it as its art instead of the first page's
  // thumbnail.
  book.jacket = projtest::png(420, 528);
  remember(folder, "/c.tarn");
  EXPECT_EQ(library.recent.front().Art, book.jacket);
}

TEST_F(LibraryList, ClearingWritesNull) {
  remember(folder, "/a.tarn");
  clearList(folder);
  EXPECT_TRUE(library.recent.empty());
  EXPECT_EQ(engine.message, "Lista vacía");
  EXPECT_EQ(projtest::readText(dir.file(kLibraryFile)), "null\n");
}

TEST_F(LibraryList, UnreadableFilesLeaveTheListEmpty) {
  // One bad value inside an otherwise sound array is enough to lose the whole list, as with the
  // number given for Path.
  const char* bad[] = {"", "{", "[1]", "{\"Path\":\"a\"}", "[{\"Path\":3}]", "[{\"Art\":\"%%%\"}]", "\"text\""};
  for (const char* text : bad) {
    // An item is put in first, so an empty list afterwards proves that readList cleared it.
    library.recent = {Item{"/x.tarn", "x", 1, {}}};
    projtest::writeText(dir.file(kLibraryFile), text);
    readList(folder);
    EXPECT_TRUE(library.recent.empty()) << text;
  }
  library.recent = {Item{"/x.tarn", "x", 1, {}}};
  std::filesystem::remove(dir.file(kLibraryFile));
  readList(folder);
  EXPECT_TRUE(library.recent.empty()) << "missing file";
}

TEST_F(LibraryList, ReadingKeepsTheFirstTwentyFourAndToleratesCaseAndUnknownKeys) {
  std::string text = "[";
  // Thirty items are written with keys in other letter cases and an unknown array. Items 0 to 23
  // are kept in file order, so index 23 is /p23.
  for (int i = 0; i < 30; i++) text += std::string(i ? "," : "") + "{\"path\":\"/p" + std::to_string(i) + "\",\"COUNT\":2,\"Extra\":[1]}";
  projtest::writeText(dir.file(kLibraryFile), text + "]");
  readList(folder);
  ASSERT_EQ(library.recent.size(), kShelfLimit);
  EXPECT_EQ(library.recent[23].Path, "/p23");
  EXPECT_EQ(library.recent[0].Count, 2);
}

TEST_F(LibraryList, NoFolderNoFile) {
  // With no folder the list still works in memory, but the later read finds nothing to bring back.
  remember("", "/a.tarn");
  EXPECT_EQ(paths(), std::vector<std::string>{"/a.tarn"});
  readList("");
  EXPECT_TRUE(library.recent.empty());
}

}  // namespace
