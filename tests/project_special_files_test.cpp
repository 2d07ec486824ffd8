// Files that are not plain files never hang or break the reader.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "engine/engine_state.h"
#include "project/pages.h"
#include "project/project_file.h"

using namespace tarn;

TEST(ProjectSpecialFiles, APipeNamedLikeAProjectIsRefusedAtOnce) {
  resetEngine();
  resetBook();
  std::string dir = std::filesystem::temp_directory_path() / ("tarn-fifo-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::string fifo = dir + "/x.tarn";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Nobody writes to the pipe: a blocking open would never return.
  EXPECT_EQ(load(fifo, false).msg, "Archivo ilegible");
  EXPECT_EQ(load(fifo, true).msg, "Archivo ilegible");
  EXPECT_EQ(engine.doc.W, 1080);
  std::filesystem::remove_all(dir);
}
