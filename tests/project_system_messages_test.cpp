// Failures of the system reach the person in the program's own words, in the
// interface's language: not found, no permission, disk full, read-only, path
// too long, not a folder (and a few more). The system's raw text is left only
// for causes the program has no message for.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "project/file_ops.h"
#include "project/folders.h"
#include "project/project_file.h"
#include "project/system_messages.h"
#include "ui/locale.h"
#include "ui/studio.h"
#include "ui_app_fixture.h"

using namespace tarn;
namespace fs = std::filesystem;

namespace {

struct Cause {
  int err;             // errno
  unsigned long win;   // the Windows code of the same cause
  const char* message;
};

const Cause kCauses[] = {
    {ENOENT, 2, kNotFound},         {ENOENT, 3, kNotFound},        {EACCES, 5, kNoPermission},
    {EPERM, 1314, kNoPermission},   {ENOSPC, 112, kDiskFull},      {ENOSPC, 39, kDiskFull},
    {EROFS, 19, kReadOnly},         {ENAMETOOLONG, 206, kPathTooLong}, {ENOTDIR, 267, kNotAFolder},
    {EBUSY, 32, kInUse},            {EEXIST, 80, kAlreadyThere},   {EEXIST, 183, kAlreadyThere},
    {EISDIR, 0, kIsAFolder},        {EIO, 29, kDiskFault},
};

}  // namespace

TEST(SystemMessages, EachCommonCauseHasTheProgramsMessage) {
  for (const Cause& c : kCauses) {
    EXPECT_EQ(errnoMessage(c.err), c.message) << std::strerror(c.err);
    EXPECT_EQ(errnoFailure(c.err).msg, c.message) << std::strerror(c.err);
    EXPECT_EQ(codeFailure(std::error_code(c.err, std::generic_category())).msg, c.message);
    EXPECT_EQ(codeFailure(std::make_error_code(std::errc(c.err))).msg, c.message);
    EXPECT_EQ(codeFailure(std::error_code(c.err, std::system_category())).msg, c.message);  // POSIX: errno numbers
    if (c.win) EXPECT_EQ(windowsMessage(c.win), c.message) << c.win;
  }
}

TEST(SystemMessages, TheSystemsTextOnlyWhenTheProgramHasNoWordsForIt) {
  EXPECT_EQ(errnoMessage(EDOM), "");
  EXPECT_EQ(errnoFailure(EDOM).msg, std::strerror(EDOM));
  EXPECT_EQ(codeFailure(std::make_error_code(std::errc::argument_out_of_domain)).msg,
            std::make_error_code(std::errc::argument_out_of_domain).message());
  EXPECT_EQ(windowsMessage(0xDEADBEEF), "");
  EXPECT_EQ(windowsMessage(0), "");  // success is no message
  EXPECT_FALSE(codeFailure(std::error_code()));
}

TEST(SystemMessages, EveryMessageIsInAllFourLanguages) {
  resetLocale();
  for (const char* m : {kNotFound, kNoPermission, kDiskFull, kReadOnly, kPathTooLong, kNotAFolder, kInUse,
                        kAlreadyThere, kIsAFolder, kDiskFault}) {
    auto row = locale.dic.find(m);
    ASSERT_NE(row, locale.dic.end()) << m;
    for (int L = 1; L < 4; L++) {
      EXPECT_FALSE(row->second[size_t(L)].empty()) << m;
      EXPECT_NE(row->second[size_t(L)], m) << m << " in " << L;
    }
  }
}

// The real calls on this system, each failing for one cause.
TEST(SystemMessages, TheFileCallsSayWhatWentWrong) {
  const fs::path dir = fs::temp_directory_path() / ("tarn-sysmsg-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string file = (dir / "a.tarn").string();
  std::ofstream(file) << "x";

  EXPECT_EQ(readFile((dir / "missing.tarn").string(), 1 << 20).error().msg, kNotFound);
  EXPECT_EQ(readFile(file + "/inside.tarn", 1 << 20).error().msg, kNotAFolder);
  EXPECT_EQ(readFile((dir / std::string(300, 'n')).string(), 1 << 20).error().msg, kPathTooLong);
  EXPECT_EQ(makeOwnerFolder(file).msg, kNotAFolder);  // a file where the folder should be
  EXPECT_EQ(listFolder((dir / "missing").string()).error().msg, kNotFound);
  EXPECT_EQ(listFolder(file).error().msg, kNotAFolder);
  FileHandle h;
  bool exists = false;
  EXPECT_EQ(fileOps().createNew(file, &h, &exists).msg, kAlreadyThere);
  EXPECT_TRUE(exists);
  // A device that is always full.
  if (int fd = ::open("/dev/full", O_WRONLY); fd >= 0) {
    const uint8_t b[16] = {};
    EXPECT_EQ(fileOps().write(fd, b, sizeof b).msg, kDiskFull);
    ::close(fd);
  }
  fs::remove_all(dir);
}

// In the window: opening a file that is not there in Russian shows the
// Russian message, not "No such file or directory".
struct SystemMessagesShown : UiAppTest {};

TEST_F(SystemMessagesShown, AFailedOpenIsReportedInTheInterfacesLanguage) {
  resetLocale();
  for (int L = 0; L < 4; L++) {
    locale.language = L;
    boxes.clear();
    engine.dirty = false;
    chosen.push_back("/nonexistent-tarn-folder/dibujo.tarn");
    action("open");
    ASSERT_EQ(boxes.size(), 1u) << L;
    EXPECT_EQ(boxes[0].first, locale.dic.at(kNotFound)[size_t(L)]);
    EXPECT_EQ(boxes[0].first.find("No such file"), std::string::npos);
  }
  resetLocale();
}
