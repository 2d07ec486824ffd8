// The program's folder and the rescue copies' folder calls on Windows: UTF-8
// paths beyond ASCII and past the classic path limit, listed back by name.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/model.h"
#include "project/file_times.h"
#include "project/folders.h"
#include "project/program_folder.h"
#include "project/project_file.h"
#include "project/rescue.h"
#include "win_fixture.h"

namespace {

using namespace tarn;

TEST(WinFolders, TheProgramFolderUnderACacheDirectoryBeyondAscii) {
  wintest::TempDir dir;
  std::string cache = dir.path + "\\Usuaria Ñandú\\Кэш 日本";
  findProgramFolder(cache);
  ASSERT_EQ(programFolder.folder, cache + "\\Quill Harbor\\Tarn Paint");
  EXPECT_TRUE(isFolder(programFolder.folder));
  EXPECT_EQ(programFolder.recovery, programFolder.folder + "\\rescate.tarn");
  ASSERT_EQ(atomicWrite(folderFile("opciones.json"), std::vector<uint8_t>{'{', '}'}).msg, "");
  auto names = listFolder(programFolder.folder);
  ASSERT_TRUE(names);
  EXPECT_EQ(*names, std::vector<std::string>{"opciones.json"});
  resetProgramFolder();
}

TEST(WinFolders, DeepFoldersPastTheClassicLimitAndAFileInTheWay) {
  wintest::TempDir dir;
  std::string deep = dir.path;
  for (int i = 0; i < 12; i++) deep += "\\carpeta número " + std::to_string(i) + " со словами";
  ASSERT_GT(deep.size(), 300u);
  ASSERT_EQ(makeOwnerFolders(deep).msg, "");
  EXPECT_TRUE(isFolder(deep));
  std::string file = joinPath(deep, "20260115-100000.000000000_k.tarn");
  ASSERT_EQ(atomicWrite(file, std::vector<uint8_t>{'{', '}'}).msg, "");
  EXPECT_TRUE(isFile(file));
  auto names = listFolder(deep);
  ASSERT_TRUE(names);
  EXPECT_EQ(*names, std::vector<std::string>{"20260115-100000.000000000_k.tarn"});
  EXPECT_FALSE(makeOwnerFolder(file).msg.empty());  // a file, not a folder
}

}  // namespace

// Rescue copies on NTFS: the modified time set and read back in 100 ns
// steps, the copies written last kept though the clock went back, and a
// name shortened for a long file name beyond ASCII.
TEST(WinFolders, RescueCopiesKeepTheirWritingOrderAndLongNamesFit) {
  wintest::TempDir dir;
  std::string file = joinPath(dir.path, "marca ñ.tarn");
  ASSERT_EQ(atomicWrite(file, std::vector<uint8_t>{'{', '}'}).msg, "");
  const int64_t at = int64_t(1768467600) * 1000000000 + 123456700;  // 2026-01-15 09:00 UTC
  ASSERT_EQ(setModifiedAt(file, at).msg, "");
  auto back = modifiedAt(file);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, at);

  std::string rescues = joinPath(dir.path, "Rescates");
  std::string name;
  while (name.size() < 240) name += "ñandú";
  const std::string key = sessionID("C:\\Dibujos\\" + name + ".tarn", 0);
  Book b;
  Doc d;
  d.W = d.H = 16;
  d.Count = 1;
  for (int i = 0; i < kSlots; i++) d.Order[i] = i;
  b.Pages = Slice<Doc>({d});
  const int64_t minute = int64_t(60) * 1000000000;
  std::vector<std::string> written;
  for (int i = 0; i < 5; i++) {
    int64_t ns = at + i * minute - (i >= 3 ? 60 * minute : 0);  // the clock goes back an hour
    written.push_back(rescueName(ns, key));
    ASSERT_LE(written.back().size(), 255u);
    ASSERT_EQ(writeBackup(rescues, key, b, ns).msg, "");
  }
  auto names = listFolder(rescues);
  ASSERT_TRUE(names);
  std::sort(names->begin(), names->end());
  std::vector<std::string> want{written[2], written[3], written[4]};
  std::sort(want.begin(), want.end());
  EXPECT_EQ(*names, want);
}
