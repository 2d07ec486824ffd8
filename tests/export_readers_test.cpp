// Every export of a drawn page opened by independent readers (PIL,
// ImageMagick, Python's zip and XML readers): tests/tools/check_exports.py.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>
#include "cli_path.h"

namespace fs = std::filesystem;

TEST(ExportReaders, IndependentReadersOpenEveryKind) {
  if (std::system("/usr/bin/python3 -c 'import PIL' 2>/dev/null") != 0 || std::system("command -v convert >/dev/null") != 0)
    GTEST_SKIP() << "python3-pil and imagemagick are not installed";
  const std::string cli = tarnCli();
  const fs::path dir = fs::temp_directory_path() / ("tarn-export-tools-" + std::to_string(getpid()));
  fs::create_directories(dir);
  const fs::path script = fs::path(__FILE__).parent_path() / "tools" / "check_exports.py";
  const std::string cmd = "/usr/bin/python3 " + script.string() + " " + cli + " " + dir.string();
  EXPECT_EQ(0, std::system(cmd.c_str()));
  fs::remove_all(dir);
}
