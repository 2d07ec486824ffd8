// The program's folder under the user's cache directory.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "project/folders.h"
#include "project/program_folder.h"
#include "project_fixture.h"

namespace {

namespace fs = std::filesystem;
using namespace tarn;

// The mask keeps only the read, write and execute bits, so a set-group-ID or sticky bit on the
// folder cannot upset the comparisons.
fs::perms permsOf(const std::string& p) { return fs::status(p).permissions() & fs::perms::all; }

class ProgramFolderTest : public ::testing::Test {
 protected:
  // programFolder is global, so it is reset after each test to keep one test's paths out of the
  // next.
  void TearDown() override { resetProgramFolder(); }
  projtest::TempDir tmp;
};

TEST_F(ProgramFolderTest, MadeOwnerOnlyWithTheRescueFileInside) {
  findProgramFolder(tmp.path.string());
  std::string folder = tmp.file("Quill Harbor/Tarn Paint");
  EXPECT_EQ(programFolder.folder, folder);
  EXPECT_EQ(programFolder.recovery, folder + "/rescate.tarn");
  EXPECT_EQ(backupDir(), folder + "/Rescates");
  EXPECT_EQ(folderFile("opciones.json"), folder + "/opciones.json");
  EXPECT_EQ(permsOf(folder), fs::perms::owner_all);
  // The outer of the two folders must be private too, not just the innermost one.
  EXPECT_EQ(permsOf(tmp.file("Quill Harbor")), fs::perms::owner_all);
  EXPECT_FALSE(fs::exists(programFolder.recovery));  // named, never written
}

TEST_F(ProgramFolderTest, AMissingCacheDirectoryIsMadeAndAnExistingFolderKept) {
  std::string cache = tmp.file("no such/cache ñandú");
  findProgramFolder(cache);
  ASSERT_FALSE(programFolder.folder.empty());
  EXPECT_TRUE(fs::is_directory(cache + "/Quill Harbor/Tarn Paint"));
  // The second call meets a folder that already exists. The options file must come through it with
  // its contents unchanged.
  projtest::writeText(folderFile("opciones.json"), "{}");
  findProgramFolder(cache);
  EXPECT_EQ(projtest::readText(folderFile("opciones.json")), "{}");
}

TEST_F(ProgramFolderTest, OffWithoutACacheDirectoryOrWhenAFileStandsInTheWay) {
  findProgramFolder("");
  EXPECT_TRUE(programFolder.folder.empty());
  EXPECT_TRUE(programFolder.recovery.empty());
  EXPECT_TRUE(backupDir().empty());
  EXPECT_TRUE(folderFile("opciones.json").empty());

  // First the cache path itself is a plain file, then a plain file takes the name of the outer
  // folder. Both must leave the feature off.
  projtest::writeText(tmp.file("cache-file"), "x");
  findProgramFolder(tmp.file("cache-file"));
  EXPECT_TRUE(programFolder.folder.empty());

  fs::create_directories(tmp.file("c2"));
  projtest::writeText(tmp.file("c2/Quill Harbor"), "x");
  findProgramFolder(tmp.file("c2"));
  EXPECT_TRUE(programFolder.recovery.empty());
}

TEST_F(ProgramFolderTest, OffInAReadOnlyCacheDirectory) {
  // The superuser writes into folders without write permission: for it the
  // program's own folder is blocked by a file standing where it should be,
  // and by a folder of a file system that nobody may write (/proc).
  const bool superuser = geteuid() == 0;
  fs::create_directories(tmp.file("ro"));
  fs::permissions(tmp.file("ro"), fs::perms::owner_read | fs::perms::owner_exec);
  if (!superuser) {
    findProgramFolder(tmp.file("ro"));
    EXPECT_TRUE(programFolder.folder.empty());
  }
  fs::permissions(tmp.file("ro"), fs::perms::owner_all);

  fs::create_directories(tmp.file("ro2/Quill Harbor"));
  projtest::writeText(tmp.file("ro2/Quill Harbor/Tarn Paint"), "x");
  fs::permissions(tmp.file("ro2/Quill Harbor"), fs::perms::owner_read | fs::perms::owner_exec);
  findProgramFolder(tmp.file("ro2"));
  EXPECT_TRUE(programFolder.folder.empty());
  EXPECT_TRUE(programFolder.recovery.empty());
  EXPECT_TRUE(backupDir().empty());
  fs::permissions(tmp.file("ro2/Quill Harbor"), fs::perms::owner_all);
  EXPECT_EQ(projtest::readText(tmp.file("ro2/Quill Harbor/Tarn Paint")), "x");  // left as it was

  if (fs::is_directory("/proc/self")) {
    findProgramFolder("/proc/self");
    EXPECT_TRUE(programFolder.folder.empty());
  }
}

TEST(FolderNames, LastElementAndJoin) {
  EXPECT_EQ(lastElement("/a/b/c.tarn"), "c.tarn");
  // Both kinds of slash separate elements, whatever the platform, and the letter case of the name
  // is kept.
  EXPECT_EQ(lastElement("C:\\Users\\ana\\Dibujo.TARN"), "Dibujo.TARN");
  EXPECT_EQ(lastElement("plain"), "plain");
  EXPECT_EQ(joinPath("/a", "b"), "/a/b");
  EXPECT_EQ(joinPath("/a/", "b"), "/a/b");
}

}  // namespace
