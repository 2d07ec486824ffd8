// The file named at program start: a project opens in place of the form, an
// image is imported as a drop would, and a bad path gets one error box and
// leaves the start as it was.
#include "ui_app_fixture.h"

#include <filesystem>
#include <fstream>

#include "export/save_kinds.h"
#include "project/project_file.h"
#include "project/system_messages.h"
#include "ui/new_project.h"
#include "ui/screen_state.h"
#include "ui/start_file.h"
#include "ui/ui_state.h"

using namespace tarn;
namespace fs = std::filesystem;

struct UiStartFileTest : UiAppTest {
  std::string dir;
  std::vector<std::string> imported;
  void SetUp() override {
    UiAppTest::SetUp();
    dir = testFolder("tarn-start").string();
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override {
    fs::remove_all(dir);
    UiAppTest::TearDown();
  }
  std::string path(const std::string& name) { return dir + "/" + name; }
  void write(const std::string& name, const std::string& bytes) { std::ofstream(path(name), std::ios::binary) << bytes; }
  // A saved project of w × h, then the program started afresh.
  std::string project(const std::string& name, int w, int h) {
    start(w, h);
    EXPECT_FALSE(save(path(name), "tarn", 0));
    resetAll();
    return path(name);
  }
  // The program as it starts, with no box shown yet.
  void resetAll() {
    boxes.clear();
    startApp();
  }
};

TEST_F(UiStartFileTest, ProjectOpensInPlaceOfTheForm) {
  std::string p = project("libro ñandú 日本.TARN", 200, 120);  // any case, a name beyond ASCII
  ASSERT_TRUE(form.open);
  openAtStart(p);
  EXPECT_TRUE(boxes.empty());
  EXPECT_FALSE(form.open);
  EXPECT_EQ(engine.doc.W, 200);
  EXPECT_EQ(engine.message, "Archivo abierto");
  advance(2000);  // the start screen leaves as usual
  EXPECT_FALSE(screen.intro);
}

TEST_F(UiStartFileTest, ImageIsImportedOnTheNewPageAsADrop) {
  drops.importLayer = [this](const std::string& p) {
    imported.push_back(p);
    return Err();
  };
  openAtStart(path("photo.png"));
  EXPECT_EQ(imported, std::vector<std::string>{path("photo.png")});
  EXPECT_FALSE(form.open);
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(engine.doc.W, 1080);
}

TEST_F(UiStartFileTest, BadPathsGetOneErrorBoxAndTheStartGoesOn) {
  fs::create_directories(path("folder.tarn"));
  fs::create_directories(path("pictures"));
  write("notes.txt", "shopping list\n");
  write("broken.tarn", "{\"W\": ");
  std::string longName = dir + "/" + std::string(32767 - dir.size() - 6, 'a') + ".tarn";
  struct Case {
    std::string path, text;
  } cases[] = {
      {path("missing.tarn"), kNotFound},
      {path("folder.tarn"), kIsAFolder},
      {path("pictures"), kImportFailed},
      {path("notes.txt"), kImportFailed},
      {path("ausente ñandú 日本.tarn"), kNotFound},
      {longName, kPathTooLong},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.substr(0, 120));
    resetAll();
    ASSERT_TRUE(form.open);
    openAtStart(c.path);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].first, c.text);
    EXPECT_EQ(boxes[0].second, kAskError);
    EXPECT_TRUE(form.open);
    EXPECT_FALSE(app.modal);
    EXPECT_EQ(engine.doc.W, 1080);
    advance(2000);
    appPaint();
    EXPECT_FALSE(screen.intro);
    EXPECT_EQ(kit.screen.w, kit.sw);
  }
  // A text file named like a project is refused by the project reader.
  resetAll();
  openAtStart(path("broken.tarn"));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_FALSE(boxes[0].first.empty());
  EXPECT_TRUE(form.open);
}
