// The open projects and rescue copies from the interface: tabs that keep
// their work apart, Ctrl+Tab, the tab limit, the close questions over every
// combination, the once-a-second rescue step and opening a copy.
#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "engine/stationery.h"
#include "engine_fixture.h"
#include "engine/history_state.h"
#include "project/file_ops.h"
#include "project/program_folder.h"
#include "export/save_kinds.h"
#include "project/project_file.h"
#include "project/rescue.h"
#include "project/sessions.h"
#include "project_fixture.h"
#include "ui/keys.h"
#include "ui/start_file.h"
#include "ui/new_project.h"
#include "ui/screen_state.h"
#include "ui/studio.h"
#include "ui/studio_sets.h"
#include "ui_app_fixture.h"

using namespace tarn;
namespace fs = std::filesystem;

namespace {

// Drives project tabs and rescue copies through actions, key and mouse events and a clock moved by
// hand, with queued answers and paths in place of dialogs. SetUp empties the cache folder before
// the program starts and then points the program folder at it, so copies() counts files of the
// running test. Making a tab parks the current project in sessions.tabs and puts a blank one in
// engine, which is where the tests look for each side. Copies are written in the background, so a
// test calls waitRescueWriters() before it counts or reads them.
struct UiSessions : UiAppTest {
  fs::path cache = testFolder("tarn-sessions");
  void SetUp() override {
    fs::remove_all(cache);
    UiAppTest::SetUp();
    host.cacheDir = cache.string();
    findProgramFolder(host.cacheDir);
    screen.intro = false;
    form.open = false;
    // Reads ctrl at each call, so a test holds the key by setting the member around appKeyDown().
    // Other keys read as up.
    host.keyDown = [this](int vk) { return vk == vk::control && ctrl; };
  }
  void TearDown() override {
    // Writers must end before the folder goes, or a late one could still be writing into it. The
    // pending result is then taken and dropped, so it can't turn up in the next test.
    waitRescueWriters();
    (void)takeRescueResult();
    UiAppTest::TearDown();
    fs::remove_all(cache);
  }
  bool ctrl = false;
  // A new project in another tab, as the projects popup makes it.
  void newTab(const std::string& title) {
    newForm();
    // With asTab set, createDoc() parks the current project; without it the new page takes the
    // current one's place, as at the start of the history test.
    form.asTab = true;
    form.fields = {"96", "80"};
    createDoc();
    engine.doc.Title = title;
  }
  void draw() { EngineTest::line(10, 10, 60, 50); }
  size_t copies() {
    std::string dir = backupDir();
    if (!fs::exists(dir)) return 0;
    return size_t(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
  }
};

using UiSessionsTabs = UiSessions;
using UiSessionsRescue = UiSessions;

TEST_F(UiSessionsTabs, EachTabKeepsItsHistorySelectionAndChangesApart) {
  form.fields = {"96", "80"};
  createDoc();
  engine.doc.Title = "A";
  // Two strokes, so that one undo after coming back leaves one: this shows that A's history
  // returned, not just its strokes.
  draw();
  draw();
  action("all");
  ASSERT_TRUE(engine.selection.sel);
  newTab("B");
  ASSERT_EQ(sessions.tabs.size(), 1u);
  EXPECT_TRUE(sessions.tabs[0].Dirty);
  EXPECT_EQ(engine.doc.Strokes.size(), 0u);
  EXPECT_FALSE(engine.selection.sel);
  EXPECT_FALSE(engine.dirty);
  action("undo");  // nothing of A's to undo here
  draw();
  EXPECT_TRUE(engine.dirty);

  // Resuming swaps the two: A leaves its slot and B is parked, so the list still holds one entry.
  resumeTab(0);
  EXPECT_EQ(engine.doc.Title, "A");
  EXPECT_EQ(engine.doc.Strokes.size(), 2u);
  EXPECT_TRUE(engine.selection.sel);
  EXPECT_TRUE(engine.dirty);
  action("undo");
  EXPECT_EQ(engine.doc.Strokes.size(), 1u);
  ASSERT_EQ(sessions.tabs.size(), 1u);
  EXPECT_EQ(sessions.tabs[0].B.Pages[0].Title, "B");
  EXPECT_EQ(sessions.tabs[0].B.Pages[0].Strokes.size(), 1u);
}

TEST_F(UiSessionsTabs, CtrlTabVisitsEveryProjectInTurn) {
  engine.doc.Title = "uno";
  newTab("dos");
  newTab("tres");
  std::vector<std::string> seen;
  ctrl = true;
  for (int i = 0; i < 3; i++) {
    appKeyDown(vk::tab);
    seen.push_back(engine.doc.Title);
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"uno", "dos", "tres"}));
  ctrl = false;
}

TEST_F(UiSessionsTabs, EightParkedTabsAreTheLimit) {
  for (int i = 0; i < 8; i++) newTab("t" + std::to_string(i));
  ASSERT_EQ(sessions.tabs.size(), kMaxTabs);
  action("tabs");
  appPaint();
  // "Nuevo en otra pestaña" and "Abrir en otra pestaña" do nothing now.
  int x = (kit.sw - 460) / 2 + 12, y = (kit.sh - 382) / 2 + 32;
  // A path is ready, so a working open button would reach the dialog and leave its kind in
  // dialogKinds.
  chosen = {"/nonexistent.tarn"};
  mouseDown(x + 10, y + 270);
  mouseUp(x + 10, y + 270);
  EXPECT_FALSE(form.open);
  mouseDown(x + 220, y + 270);
  mouseUp(x + 220, y + 270);
  EXPECT_TRUE(dialogKinds.empty());
  EXPECT_EQ(sessions.tabs.size(), kMaxTabs);
}

TEST_F(UiSessionsTabs, ClosingTheOnlyProjectDoesNothingAndAChangedOneAsksFirst) {
  engine.dirty = true;
  // With Yes waiting, a close that went on to ask would be granted and would lose the changes; the
  // flag still set shows it stopped before that.
  answers = {kAnswerYes};
  action("closeTab");
  EXPECT_TRUE(sessions.tabs.empty());
  EXPECT_TRUE(engine.dirty);

  engine.doc.Title = "uno";
  newTab("dos");
  draw();
  answers = {kAnswerNo};
  action("closeTab");
  EXPECT_EQ(engine.doc.Title, "dos");
  answers = {kAnswerYes};
  action("closeTab");
  EXPECT_EQ(engine.doc.Title, "uno");
  EXPECT_TRUE(sessions.tabs.empty());
}

TEST_F(UiSessionsTabs, OpeningATabThatFailsKeepsEverythingAsItWas) {
  draw();
  chosen = {(cache / "missing.tarn").string()};
  action("openTab");
  EXPECT_TRUE(sessions.tabs.empty());
  EXPECT_EQ(engine.doc.Strokes.size(), 1u);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].second, kAskError);

  fs::create_directories(cache);
  std::string path = (cache / "otro.tarn").string();
  // save() gives an error that is false on success. It leaves engine.dirty set, which is why the
  // parked project is still Dirty below.
  ASSERT_FALSE(save(path, "tarn", 0));
  chosen = {path};
  action("openTab");
  ASSERT_EQ(sessions.tabs.size(), 1u);
  EXPECT_EQ(sessions.fileName, path);
  EXPECT_FALSE(engine.dirty);
  EXPECT_TRUE(sessions.tabs[0].Dirty);
}

TEST_F(UiSessionsTabs, TheCloseQuestionsOverEveryCombination) {
  struct Case {
    std::vector<bool> tabs;  // Dirty of each parked tab
    bool dirty;              // the current project
    std::deque<int> answers;
    std::vector<std::string> asked;
    bool closes;
  };
  const std::string others = "Hay otros proyectos sin guardar. ¿Cerrar y descartar sus cambios?";
  const std::string discard = "¿Descartar los cambios sin guardar?";
  // The parked tabs are asked about first and once, however many are dirty; the current project
  // has its own question after that. A No ends the round: with both sides dirty, {No} asks only
  // about the others, while {Yes, No} asks both and stays open.
  const Case cases[] = {
      {{}, false, {}, {}, true},
      {{false, false}, false, {}, {}, true},
      {{false, false}, true, {kAnswerNo}, {discard}, false},
      {{false, false}, true, {kAnswerYes}, {discard}, true},
      {{false, true, true}, false, {kAnswerNo}, {others}, false},
      {{false, true, true}, false, {kAnswerYes}, {others}, true},
      {{true}, true, {kAnswerNo}, {others}, false},
      {{true}, true, {kAnswerYes, kAnswerNo}, {others, discard}, false},
      {{true}, true, {kAnswerYes, kAnswerYes}, {others, discard}, true},
  };
  for (const Case& c : cases) {
    sessions.tabs.clear();
    for (bool d : c.tabs) sessions.tabs.push_back(Workspace{bundle(), "", "k", d});
    engine.dirty = c.dirty;
    boxes.clear();
    answers = c.answers;
    EXPECT_EQ(appClose(), c.closes);
    std::vector<std::string> asked;
    for (auto& b : boxes) asked.push_back(b.first);
    EXPECT_EQ(asked, c.asked);
    EXPECT_FALSE(app.modal);
  }
}

TEST_F(UiSessionsRescue, AChangedProjectIsCopiedAfterThirtySecondsAtAPause) {
  sessions.recovered = now;
  advance(40000);
  EXPECT_EQ(copies(), 0u) << "an unchanged project is never copied";

  draw();
  sessions.recovered = now;
  // Work goes on without a pause: nothing before a minute.
  for (int s = 0; s < 58; s++) {
    // Input at the start of every step keeps the project busy. The loop ends 58 s after
    // sessions.recovered, and the 3 s that follow it pass the minute.
    screen.lastInput = now;
    advance(1000);
    waitRescueWriters();
    ASSERT_EQ(copies(), 0u) << s;
  }
  screen.lastInput = now;
  advance(3000);
  waitRescueWriters();
  EXPECT_EQ(copies(), 1u);
  // The writer has finished, but the message waits for the next once-a-second step, so a little
  // over a second must pass.
  advance(1100);
  EXPECT_EQ(engine.message, "Copia local guardada");

  // From 30 s on, the first pause of 0.9 s gives the next copy.
  advance(26000);
  // The copy is still less than 30 s old here. The 3 s after the next input cross that mark and
  // hold a long enough pause.
  waitRescueWriters();
  EXPECT_EQ(copies(), 1u);
  screen.lastInput = now;
  advance(3000);
  waitRescueWriters();
  EXPECT_EQ(copies(), 2u);
}

TEST_F(UiSessionsRescue, RehearsalAndASavedProjectMakeNoCopies) {
  draw();
  // Makes a copy overdue by the clock, so in each half one condition holds it back: first the
  // rehearsal, then the cleared dirty flag.
  sessions.recovered = now - 60000;
  hist.trial = true;
  advance(3000);
  waitRescueWriters();
  EXPECT_EQ(copies(), 0u);
  hist.trial = false;
  engine.dirty = false;
  advance(3000);
  waitRescueWriters();
  EXPECT_EQ(copies(), 0u);
}

TEST_F(UiSessionsRescue, ParkingAChangedProjectCopiesIt) {
  draw();
  newTab("B");
  waitRescueWriters();
  EXPECT_EQ(copies(), 1u);
  newTab("C");  // B has no changes: no copy
  waitRescueWriters();
  EXPECT_EQ(copies(), 1u);
}

// The writer held in the middle of a copy, as a slow disk holds it.
std::atomic<bool> writerHeld{false};
Err heldWrite(FileHandle h, const uint8_t* p, size_t n) {
  while (writerHeld) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return systemFileOps().write(h, p, n);
}

TEST_F(UiSessionsRescue, ATabParkedWhileACopyIsWrittenIsCopiedAfterIt) {
  FileOps saved = fileOps();
  fileOps().write = heldWrite;
  writerHeld = true;
  engine.doc.Title = "A";
  draw();
  newTab("B");  // A's copy starts and is held
  ASSERT_EQ(rescueWritersRunning(), 1);
  draw();
  draw();
  newTab("C");  // B waits for the writer
  writerHeld = false;
  waitRescueWriters();
  fileOps() = saved;
  EXPECT_EQ(copies(), 1u);
  advance(1100);  // the next rescue step starts B's copy, though C has no changes
  waitRescueWriters();
  ASSERT_EQ(copies(), 2u);
  std::vector<std::string> titles;
  for (auto& e : fs::directory_iterator(backupDir())) {
    auto b = parseBook(*readFile(e.path().string(), kMaxProjectRead));
    ASSERT_TRUE(b);
    titles.push_back(b->Pages[0].Title + ":" + std::to_string(b->Pages[0].Strokes.size()));
  }
  std::sort(titles.begin(), titles.end());
  EXPECT_EQ(titles, (std::vector<std::string>{"A:1", "B:2"}));
  advance(3000);
  waitRescueWriters();
  EXPECT_EQ(copies(), 2u) << "one copy per parking";
}

TEST_F(UiSessionsRescue, AQueuedCopyIsDroppedWhenItsTabIsResumed) {
  FileOps saved = fileOps();
  fileOps().write = heldWrite;
  writerHeld = true;
  engine.doc.Title = "A";
  draw();
  newTab("B");
  draw();
  newTab("C");  // B queued
  resumeTab(1);  // B is current again: its copy comes from the rescue check
  ASSERT_EQ(engine.doc.Title, "B");
  writerHeld = false;
  waitRescueWriters();
  fileOps() = saved;
  advance(1100);
  waitRescueWriters();
  EXPECT_EQ(copies(), 1u);
}

// The session ends with a copy being written: nothing is asked, the copy
// is waited for, every changed project gets a copy of its own, the settings
// are written, and the program started again offers the copies.
TEST_F(UiSessionsRescue, TheSessionsEndCopiesEveryChangedProjectAndTheSettings) {
  FileOps saved = fileOps();
  fileOps().write = heldWrite;
  writerHeld = true;
  engine.doc.Title = "A";
  draw();
  newTab("B");  // A's copy is held in the writer
  const std::string keyA = sessions.tabs[0].Key;
  newTab("C");  // B has no changes
  draw();
  draw();
  const std::string keyC = rescueKey();
  engine.sensitivity = 150;  // a setting changed in this run
  app.sound = true;
  std::thread disk([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    writerHeld = false;
  });
  EXPECT_TRUE(appEndSession());
  disk.join();
  fileOps() = saved;
  EXPECT_TRUE(boxes.empty()) << boxes[0].first;
  EXPECT_EQ(rescueWritersRunning(), 0);
  auto count = [&](const std::string& key) {
    size_t n = 0;
    for (auto& e : fs::directory_iterator(backupDir()))
      if (e.path().filename().string().ends_with("_" + key + ".tarn")) n++;
    return n;
  };
  EXPECT_EQ(count(keyA), 2u);  // the parking's copy and the session's end's
  EXPECT_EQ(count(keyC), 1u);
  EXPECT_EQ(copies(), 3u);
  EXPECT_TRUE(fs::exists(folderFile("opciones.json")));
  EXPECT_TRUE(fs::exists(folderFile("papeleria.json")));
  EXPECT_TRUE(engine.dirty) << "nothing was saved as a project";

  EXPECT_TRUE(appEndSession());  // the session's end told twice: copied once
  EXPECT_EQ(copies(), 3u);
  draw();
  EXPECT_TRUE(appEndSession());  // changed since: copied again
  EXPECT_EQ(count(keyC), 2u);

  // Restarted by the system: the recovery list, newest first, in place of the form.
  startApp();
  findProgramFolder(host.cacheDir);
  openAtStart(std::string(kRescueArgument));
  EXPECT_EQ(kit.popup, "rescues");
  EXPECT_FALSE(form.open);
  ASSERT_EQ(sessions.rescueFiles.size(), 5u);  // three of A, two of C
  action("restore:" + sessions.rescueFiles[0]);
  EXPECT_EQ(engine.doc.Title, "C");
  EXPECT_EQ(engine.doc.Strokes.size(), 3u);
}

TEST_F(UiSessionsRescue, TheSessionsEndWithNothingChangedWritesOnlyTheSettings) {
  app.sound = true;
  EXPECT_TRUE(appEndSession());
  EXPECT_EQ(copies(), 0u);
  EXPECT_TRUE(fs::exists(folderFile("papeleria.json")));
  EXPECT_TRUE(boxes.empty());
}

TEST_F(UiSessionsRescue, ACopyOpensAsANewUntitledProject) {
  fs::create_directories(cache);
  std::string original = (cache / "gato.tarn").string();
  draw();
  ASSERT_FALSE(save(original, "tarn", 0));
  named(original);
  std::string before = projtest::readText(original);
  // This stroke is in memory only: the file has one and the rescue copy will have two.
  draw();
  ASSERT_TRUE(claimRescueToken());
  startBackup(bundle());
  waitRescueWriters();
  action("rescues");
  ASSERT_EQ(sessions.rescueFiles.size(), 1u);
  EXPECT_EQ(kit.popup, "rescues");

  // A clean project is replaced without a question, and an emptied engine means the two strokes
  // can come only from the copy.
  engine.dirty = false;
  resetEngine();
  action("restore:" + sessions.rescueFiles[0]);
  EXPECT_EQ(engine.doc.Strokes.size(), 2u);
  EXPECT_TRUE(engine.dirty);
  EXPECT_EQ(engine.message, "Rescate abierto. Guarda una copia");
  EXPECT_TRUE(sessions.fileName.empty());
  EXPECT_TRUE(sessions.rescueID.starts_with("boceto-"));
  EXPECT_TRUE(kit.popup.empty());

  // Ctrl+S asks where to save; cancelled, nothing is written anywhere.
  ctrl = true;
  appKeyDown('S');
  ctrl = false;
  EXPECT_EQ(dialogKinds.back(), "tarn:save");
  EXPECT_EQ(projtest::readText(original), before);
}

TEST_F(UiSessionsRescue, ACopyDeletedOrDamagedWhileListedGivesAMessage) {
  fs::create_directories(backupDir());
  std::string gone = backupDir() + "/20260115-100000.000000000_k.tarn";
  std::string bad = backupDir() + "/20260115-100100.000000000_k.tarn";
  projtest::writeText(gone, "{}");
  projtest::writeText(bad, "{\"Pages\":[");
  action("rescues");
  ASSERT_EQ(sessions.rescueFiles.size(), 2u);
  fs::remove(gone);
  // Makes the project dirty, so restoring asks first: boxes[0] is that question and boxes[1] the
  // error.
  draw();
  answers = {kAnswerYes};
  action("restore:" + gone);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1].second, kAskError);
  EXPECT_EQ(sessions.rescueFiles.size(), 1u);  // the list is made again
  answers = {kAnswerYes};
  action("restore:" + bad);
  EXPECT_EQ(boxes.back().first, "Archivo ilegible");
  EXPECT_EQ(engine.doc.Strokes.size(), 1u);  // the current project is unchanged
}

}  // namespace

TEST_F(UiSessionsTabs, ARowOfTheProjectsPopupWhoseTabHasMovedDoesNothing) {
  engine.doc.Title = "uno";
  newTab("dos");
  newTab("tres");  // tabs: uno, dos; current: tres
  appSize(1180, 790);
  kit.popup = "tabs";
  appPaint();
  const int x = (kit.sw - 460) / 2 + 12 + 100, row0 = (kit.sh - 382) / 2 + 32 + 25 + 10;
  // Before the next frame the tabs turn (Ctrl+Tab) and the popup is opened again.
  cycleTabs();
  ASSERT_EQ(engine.doc.Title, "uno");
  kit.popup = "tabs";
  EXPECT_TRUE(pressHit({x, row0}));  // the row showed "uno", which is no tab now
  EXPECT_EQ(engine.doc.Title, "uno");
  EXPECT_EQ(kit.popup, "tabs");
  appPaint();
  EXPECT_TRUE(pressHit({x, row0}));  // on a frame of the present the row works
  EXPECT_NE(engine.doc.Title, "uno");
}
