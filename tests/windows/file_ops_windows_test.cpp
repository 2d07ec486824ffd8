// The Windows file calls: UTF-8 paths of every script, replacing renames,
// long paths and refusals that come back as text, never as a crash.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "project/file_ops.h"
#include "project/folders.h"
#include "project/project_file.h"
#include "project/system_messages.h"
#include "project/wide_path.h"
#include "win_fixture.h"

namespace {

using tarn::fileOps;
using tarn::FileHandle;

std::string writeFile(const std::string& path, const std::string& text) {
  FileHandle h;
  bool exists = false;
  if (tarn::Err e = fileOps().createNew(path, &h, &exists)) return e.msg;
  tarn::Err e = fileOps().write(h, reinterpret_cast<const uint8_t*>(text.data()), text.size());
  if (!e) e = fileOps().flush(h);
  tarn::Err c = fileOps().close(h);
  return e ? e.msg : c.msg;
}

std::string readBack(const std::string& path) {
  auto bytes = tarn::readFile(path, 1 << 20);
  if (!bytes) return "error: " + bytes.error().msg;
  return std::string(bytes->begin(), bytes->end());
}

// File names in Latin, Cyrillic and Japanese script, with spaces, and one
// character beyond U+FFFF (a surrogate pair in UTF-16).
class Names : public ::testing::TestWithParam<const char*> {};

TEST_P(Names, WriteReadRenameAndRemove) {
  wintest::TempDir dir;
  std::string a = dir.path + "\\" + GetParam() + ".tarn";
  std::string b = dir.path + "\\" + GetParam() + " copia.tarn";
  ASSERT_EQ(writeFile(a, "uno"), "");
  EXPECT_EQ(readBack(a), "uno");
  ASSERT_EQ(writeFile(b, "dos, más largo"), "");
  // The rename replaces the file that is there.
  ASSERT_FALSE(fileOps().rename(a, b));
  EXPECT_EQ(readBack(b), "uno");
  EXPECT_NE(readBack(a).rfind("error: ", 0), std::string::npos);
  // The name on disk is the UTF-8 name, not a byte-wise reading of it.
  WIN32_FIND_DATAW fd;
  HANDLE h = FindFirstFileW(tarn::winPath(b).c_str(), &fd);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  FindClose(h);
  EXPECT_EQ(tarn::narrow(fd.cFileName), std::string(GetParam()) + " copia.tarn");
  fileOps().remove(b);
  fileOps().remove(b);  // a missing file is not an error
  EXPECT_EQ(GetFileAttributesW(tarn::winPath(b).c_str()), INVALID_FILE_ATTRIBUTES);
}

INSTANTIATE_TEST_SUITE_P(Scripts, Names,
                         ::testing::Values("plain", "cuaderno ñandú é", "тетрадь", "スケッチ帳", "tarn \xF0\x9F\x8E\xA8"));

TEST(FileOpsWindows, CreatingAnExistingFileSaysSoWithTheSystemsText) {
  wintest::TempDir dir;
  std::string p = dir.path + "/forward/slashes.tarn";
  ASSERT_TRUE(CreateDirectoryW(tarn::winPath(dir.path + "/forward").c_str(), nullptr));
  ASSERT_EQ(writeFile(p, "x"), "");
  FileHandle h;
  bool exists = false;
  tarn::Err e = fileOps().createNew(p, &h, &exists);
  EXPECT_TRUE(e);
  EXPECT_TRUE(exists);
  EXPECT_FALSE(e.msg.empty());
  // A missing folder is an error too, but not "exists".
  e = fileOps().createNew(dir.path + "\\no-such-folder\\a.tarn", &h, &exists);
  EXPECT_TRUE(e);
  EXPECT_FALSE(exists);
}

TEST(FileOpsWindows, SizeHintOfAFileAndEndOfFile) {
  wintest::TempDir dir;
  std::string p = dir.path + "\\size.bin";
  ASSERT_EQ(writeFile(p, std::string(5000, 'z')), "");
  FileHandle h;
  ASSERT_FALSE(fileOps().openRead(p, &h));
  EXPECT_EQ(fileOps().sizeHint(h), 5000u);
  std::vector<uint8_t> buf(8192);
  size_t got = 0, total = 0;
  do {
    ASSERT_FALSE(fileOps().read(h, buf.data(), buf.size(), &got));
    total += got;
  } while (got);
  EXPECT_EQ(total, 5000u);
  EXPECT_FALSE(fileOps().close(h));
}

TEST(FileOpsWindows, PathsPastTheClassicLimitWork) {
  wintest::TempDir dir;
  // Nested folders to about 600 units, then the atomic write of a project.
  std::string p = dir.path;
  for (int k = 0; k < 6; k++) {
    p += "\\" + std::string(90, char('a' + k));
    ASSERT_TRUE(CreateDirectoryW(tarn::winPath(p).c_str(), nullptr)) << p.size();
  }
  std::string file = p + "\\página.tarn";
  ASSERT_GT(file.size(), 560u);
  std::string text = "{\"long\":true}";
  ASSERT_FALSE(tarn::atomicWrite(file, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size())));
  EXPECT_EQ(readBack(file), text);
}

TEST(FileOpsWindows, PathsOfThirtyTwoThousandUnitsAreRefusedWithText) {
  wintest::TempDir dir;
  for (size_t len : {32767u, 40000u}) {
    // Folders of 200 units that do not exist, up to the length.
    std::string p = dir.path;
    while (p.size() < len) p += "\\" + std::string(200, 'x');
    p.resize(len);
    FileHandle h;
    bool exists = false;
    tarn::Err e = fileOps().createNew(p, &h, &exists);
    EXPECT_TRUE(e) << len;
    if (!e) fileOps().close(h);
    EXPECT_FALSE(e.msg.empty());
    EXPECT_FALSE(exists);
    auto read = tarn::readFile(p, 100);
    ASSERT_FALSE(read.has_value());
    EXPECT_FALSE(read.error().msg.empty());
    EXPECT_TRUE(tarn::atomicWrite(p, std::span<const uint8_t>()));
  }
}

}  // namespace

// The system's failures in the program's words (shown translated), the
// system's text only for causes the program has no words for.
TEST(FileOpsWindows, FailuresComeInTheProgramsOwnWords) {
  wintest::TempDir dir;
  FileHandle h;
  EXPECT_EQ(fileOps().openRead(dir.path + "\\missing.tarn", &h).msg, tarn::kNotFound);
  EXPECT_EQ(fileOps().openRead(dir.path + "\\no-such-folder\\a.tarn", &h).msg, tarn::kNotFound);
  bool exists = false;
  ASSERT_EQ(writeFile(dir.path + "\\a.tarn", "x"), "");
  EXPECT_EQ(fileOps().createNew(dir.path + "\\a.tarn", &h, &exists).msg, tarn::kAlreadyThere);
  EXPECT_EQ(tarn::makeOwnerFolder(dir.path + "\\a.tarn").msg, tarn::kNotAFolder);
  EXPECT_EQ(tarn::listFolder(dir.path + "\\missing").error().msg, tarn::kNotFound);
  const struct {
    unsigned long code;
    const char* message;
  } codes[] = {{ERROR_FILE_NOT_FOUND, tarn::kNotFound},     {ERROR_PATH_NOT_FOUND, tarn::kNotFound},
               {ERROR_ACCESS_DENIED, tarn::kNoPermission},  {ERROR_DISK_FULL, tarn::kDiskFull},
               {ERROR_HANDLE_DISK_FULL, tarn::kDiskFull},    {ERROR_WRITE_PROTECT, tarn::kReadOnly},
               {ERROR_FILENAME_EXCED_RANGE, tarn::kPathTooLong}, {ERROR_DIRECTORY, tarn::kNotAFolder},
               {ERROR_SHARING_VIOLATION, tarn::kInUse}};
  for (auto& c : codes) EXPECT_EQ(tarn::winError(c.code), c.message) << c.code;
  // An error the program has no words for keeps the system's text.
  const std::string raw = tarn::winError(ERROR_INVALID_FUNCTION);
  EXPECT_FALSE(raw.empty());
  EXPECT_EQ(tarn::windowsMessage(ERROR_INVALID_FUNCTION), "");
}

#ifndef SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE
#define SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE 0x2
#endif

namespace {

std::span<const uint8_t> bytesOf(const std::string& s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

bool isReparsePoint(const std::string& p) {
  DWORD a = GetFileAttributesW(tarn::winPath(p).c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_REPARSE_POINT);
}

}  // namespace

TEST(FileOpsWindows, DevicesAndFoldersAreNoTargetToReplace) {
  wintest::TempDir dir;
  std::string real;
  // A missing file is made where it is asked for; a file is replaced in place.
  const std::string file = dir.path + "\\a.tarn";
  ASSERT_FALSE(fileOps().target(file, &real));
  EXPECT_EQ(real, file);
  ASSERT_EQ(writeFile(file, "uno"), "");
  ASSERT_FALSE(fileOps().target(file, &real));
  ASSERT_FALSE(tarn::atomicWrite(file, bytesOf("dos")));
  EXPECT_EQ(readBack(real), "dos");  // the same file, whatever the spelling
  // Devices, in every spelling, and a folder are refused, and nothing is written.
  const std::string folder = dir.path + "\\carpeta.tarn";
  ASSERT_TRUE(CreateDirectoryW(tarn::winPath(folder).c_str(), nullptr));
  for (const std::string& p : {std::string("NUL"), std::string("\\\\.\\NUL"), dir.path + "\\NUL", folder}) {
    EXPECT_EQ(fileOps().target(p, &real).msg, tarn::kNotAFile) << p;
    EXPECT_EQ(tarn::atomicWrite(p, bytesOf("x")).msg, tarn::kNotAFile) << p;
  }
  // The console may not even be looked at without a console: refused either way.
  EXPECT_TRUE(tarn::atomicWrite("CON", bytesOf("x")));
  DWORD a = GetFileAttributesW(tarn::winPath(folder).c_str());
  EXPECT_TRUE(a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY));
  // No temporary was left behind anywhere in the folder.
  WIN32_FIND_DATAW fd;
  HANDLE h = FindFirstFileW(tarn::winPath(dir.path + "\\.tarn-*").c_str(), &fd);
  EXPECT_EQ(h, INVALID_HANDLE_VALUE);
  if (h != INVALID_HANDLE_VALUE) FindClose(h);
}

TEST(FileOpsWindows, ASaveThroughASymbolicLinkUpdatesItsTargetAndTheLinkStays) {
  wintest::TempDir dir;
  const std::string synced = dir.path + "\\sincronizada";
  ASSERT_TRUE(CreateDirectoryW(tarn::winPath(synced).c_str(), nullptr));
  const std::string target = synced + "\\cuaderno.tarn", link = dir.path + "\\cuaderno.tarn";
  ASSERT_EQ(writeFile(target, "viejo"), "");
  if (!CreateSymbolicLinkW(tarn::winPath(link).c_str(), tarn::winPath(target).c_str(),
                           SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE))
    GTEST_SKIP() << "no symbolic links here: " << tarn::winError(GetLastError());
  if (GetFileAttributesW(tarn::winPath(link).c_str()) == INVALID_FILE_ATTRIBUTES)
    GTEST_SKIP() << "the system reported a link it did not make";  // some Wine versions
  // Wine makes the host's own links, which it does not show as reparse points.
  const bool shown = isReparsePoint(link);
  ASSERT_FALSE(tarn::atomicWrite(link, bytesOf("nuevo")));
  EXPECT_EQ(isReparsePoint(link), shown) << "the link was replaced by a file";
  EXPECT_EQ(readBack(target), "nuevo");
  EXPECT_EQ(readBack(link), "nuevo");
  // A link to a folder is refused like the folder.
  const std::string toFolder = dir.path + "\\carpeta.tarn";
  if (CreateSymbolicLinkW(tarn::winPath(toFolder).c_str(), tarn::winPath(synced).c_str(),
                          SYMBOLIC_LINK_FLAG_DIRECTORY | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) &&
      GetFileAttributesW(tarn::winPath(toFolder).c_str()) != INVALID_FILE_ATTRIBUTES) {
    EXPECT_EQ(tarn::atomicWrite(toFolder, bytesOf("x")).msg, tarn::kNotAFile);
    EXPECT_TRUE(isReparsePoint(toFolder));
    RemoveDirectoryW(tarn::winPath(toFolder).c_str());
  }
  DeleteFileW(tarn::winPath(link).c_str());
}

TEST(FileOpsWindows, ASaveThroughAHostLinkUnderWineUpdatesItsTarget) {
  // `make windows-test` makes a link of the host's beside its target.
  const char* host = std::getenv("TARN_HOST_LINKS");
  if (!host || !*host) GTEST_SKIP() << "no host links prepared";
  std::string dir = std::string("Z:") + host;
  for (char& c : dir)
    if (c == '/') c = '\\';
  const std::string link = dir + "\\cuaderno.tarn", target = dir + "\\real\\cuaderno.tarn";
  ASSERT_EQ(readBack(target), "old");
  ASSERT_FALSE(tarn::atomicWrite(link, bytesOf("nuevo")));
  EXPECT_EQ(readBack(target), "nuevo");  // written at the link's end, not in the link's place
  EXPECT_EQ(readBack(link), "nuevo");
}
