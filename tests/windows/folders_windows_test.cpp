// The program's folder and the rescue copies' folder calls on Windows: UTF-8
// paths beyond ASCII and past the classic path limit, listed back by name.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "project/folders.h"
#include "project/program_folder.h"
#include "project/project_file.h"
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
