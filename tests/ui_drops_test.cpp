// Dropped files: at most 12, projects open through "recent:", images are
// imported as layers until the first failure, nothing while modal.
#include "ui_app_fixture.h"

#include <filesystem>

#include "export/save_kinds.h"
#include "project/project_file.h"
#include "ui/new_project.h"
#include "ui/screen_state.h"

using namespace tarn;
namespace fs = std::filesystem;

// Drives dropFiles with a layer importer replaced by a recorder that returns an empty Err, which
// counts as success, so the image paths need not exist on disk. Projects are really saved into a
// scratch folder and dropped back, and the page width then tells which document is open. Other
// checks read the engine's message and the fixture's records of dialogs and questions. SetUp
// closes the start screen and the form because either one makes drops be ignored.
struct UiDropsTest : UiAppTest {
  std::vector<std::string> imported;
  std::string dir;
  void SetUp() override {
    UiAppTest::SetUp();
    screen.intro = false;
    form.open = false;
    dir = testFolder("tarn-drops").string();
    fs::remove_all(dir);
    fs::create_directories(dir);
    drops.importLayer = [this](const std::string& p) {
      imported.push_back(p);
      return Err();
    };
  }
  void TearDown() override {
    fs::remove_all(dir);
    UiAppTest::TearDown();
  }
  static std::vector<std::string> images(int n) {
    std::vector<std::string> v;
    for (int i = 0; i < n; i++) v.push_back("/pics/p" + std::to_string(i) + ".png");
    return v;
  }
};

TEST_F(UiDropsTest, FifteenImagesImportOnlyTheFirstTwelve) {
  dropFiles(images(15));
  EXPECT_EQ(imported, images(12));
}

TEST_F(UiDropsTest, ImageThenProjectImportsTheImageAndOpensTheProject) {
  start(200, 120);
  // The upper-case extension also checks that a project is recognised whatever its case.
  std::string project = dir + "/book.TARN";
  ASSERT_FALSE(save(project, "tarn", 0));
  // A page of another size lets the width tell the saved project (200) from the current one (64).
  start(64, 64);
  // With unsaved changes the drop would first ask whether to discard them.
  engine.dirty = false;
  dropFiles({"/pics/a.png", project, "/pics/b.png"});
  EXPECT_EQ(imported, (std::vector<std::string>{"/pics/a.png"}));
  EXPECT_EQ(engine.doc.W, 200);
  EXPECT_EQ(engine.message, "Archivo abierto");
  EXPECT_TRUE(dialogKinds.empty());  // no file dialog for a dropped project
}

TEST_F(UiDropsTest, FirstFailedImportStopsTheDrop) {
  drops.importLayer = [this](const std::string& p) {
    imported.push_back(p);
    // The path is recorded before the result is chosen, so size() is 2 during the second call and
    // that call fails.
    return imported.size() == 2 ? Err("Imagen demasiado grande o dañada") : Err();
  };
  dropFiles(images(5));
  EXPECT_EQ(imported.size(), 2u);
  EXPECT_EQ(engine.message, "No se pudo importar");
}

TEST_F(UiDropsTest, IgnoredWhileAModalLayerOrAStrokeIsUp) {
  struct Case { const char* what; std::function<void(bool)> set; };
  Case cases[] = {
      {"dialog", [](bool on) { app.modal = on; }},
      {"form", [](bool on) { form.open = on; }},
      {"start screen", [](bool on) { screen.intro = on; }},
      {"stroke", [](bool on) { engine.stroke = on; }},
      {"popup", [](bool on) { kit.popup = on ? "prefs" : ""; }},
      {"replay", [](bool on) { engine.replay = on; }},
  };
  for (auto& c : cases) {
    // Each state is on for a single drop and off again before the next case, so a failure points
    // at that state alone.
    c.set(true);
    dropFiles(images(3));
    c.set(false);
    EXPECT_TRUE(imported.empty()) << c.what;
  }
}

TEST(UiDrops, ExtensionIsTakenAfterTheLastSeparator) {
  struct Case { const char* path; const char* ext; };
  // A dot counts only after the last slash or backslash, so the one in a folder name gives no
  // extension. The letter case is returned unchanged.
  for (Case c : {Case{"/a/b.tarn", ".tarn"}, Case{"C:\\x.dir\\book", ""}, Case{"/x.dir/book", ""},
                 Case{"a.tar.TARN", ".TARN"}, Case{"noext", ""}, Case{"C:\\pics\\p.PNG", ".PNG"}}) {
    EXPECT_EQ(extensionOf(c.path), c.ext) << c.path;
  }
}

// An OpenRaster file opens as the project does, after the discard question
// when there are changes; no image import is tried for it.
TEST_F(UiDropsTest, DroppedOpenRasterReplacesTheProject) {
  start(200, 120);
  std::string ora = dir + "/layers.ORA";
  ASSERT_FALSE(save(ora, "ora", 0));
  start(64, 64);
  engine.dirty = true;
  dropFiles({ora, "/pics/a.png"});
  EXPECT_EQ(engine.doc.W, 64);  // the question was answered No
  ASSERT_EQ(1u, boxes.size());
  EXPECT_EQ("¿Descartar los cambios sin guardar?", boxes[0].first);
  // Queued beforehand, because dropFiles asks and acts on the answer within one call.
  answers.push_back(kAnswerYes);
  dropFiles({ora});
  EXPECT_EQ(engine.doc.W, 200);
  EXPECT_EQ(engine.doc.Title, "OpenRaster");
  EXPECT_TRUE(imported.empty());
  EXPECT_TRUE(dialogKinds.empty());
}
