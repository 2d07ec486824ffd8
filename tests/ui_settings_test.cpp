// The settings files across a restart: what is read at start-up, what the
// accepted close writes, and files that are bad in every way.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/engine_state.h"
#include "engine/stationery.h"
#include "project/program_folder.h"
#include "project/settings_files.h"
#include "project_fixture.h"
#include "ui/app.h"
#include "ui/host.h"
#include "ui/input_state.h"
#include "ui/locale.h"
#include "ui/menus.h"
#include "ui/new_project.h"
#include "ui/kit.h"
#include "ui/screen_state.h"
#include "ui_app_fixture.h"
#include "ui_reset.h"

namespace {

namespace fs = std::filesystem;
using namespace tarn;

// Runs the program's start and close over a real folder and looks at what passes between them. A
// test writes a file before start(), or changes live fields after it, closes with closeClean() and
// then checks the state after another start() or the text on disk. Since start() first resets the
// interface, a value found after it comes from the files, the system language or the defaults.
// Preferences and studio options are separate files and are judged and written apart.
struct SettingsTest : ::testing::Test {
  fs::path cache = testFolder("tarn-settings");
  fs::path folder = cache / "Quill Harbor" / "Tarn Paint";

  void SetUp() override {
    fs::remove_all(cache);
    fs::create_directories(folder);
  }
  void TearDown() override {
    resetHost();
    locale.language = 0;
    fs::remove_all(cache);
  }
  void write(const char* name, const std::string& text) { projtest::writeText((folder / name).string(), text); }
  std::string read(const char* name) { return projtest::readText((folder / name).string()); }
  void start(int systemLanguage = 0) {
    tarn::testing::resetInterface();  // a fresh process: no state from the previous run
    // Set between the reset and startApp(), which needs the folder and the system language to be
    // in place.
    host.cacheDir = cache.string();
    host.systemLanguage = systemLanguage;
    startApp();
  }
  // The accepted close of a clean project, which writes the settings.
  void closeClean() {
    engine.dirty = false;
    ASSERT_TRUE(appClose());
  }
};

std::string userNibs(int n, bool withBad = false) {
  std::string s;
  for (int i = 0; i < n; i++) {
    // With withBad the odd entries get width 200: of ten, N1, N3, N5, N7 and N9 are invalid and
    // five are left.
    int width = withBad && i % 2 ? 200 : 5;  // 200 fails the brush test
    s += (i ? "," : "") + std::string("{\"Name\":\"N") + std::to_string(i) + "\",\"Width\":" + std::to_string(width) +
         ",\"Flow\":50,\"Spacing\":10,\"Flat\":100,\"Mid\":50}";
  }
  return "[" + s + "]";
}

TEST_F(SettingsTest, EverySettingSurvivesARestart) {
  start();
  locale.language = 3;
  engine.lean = false;
  app.sound = true;
  app.flipPages = false;
  app.wholeScale = true;
  input.keys["pen0"] = 'Q';
  Nib mine = stockNib(4);
  mine.Name = "Mío";
  stationery.bank.push_back(mine);
  stationery.favorites[16] = stationery.favorites[2] = true;
  engine.sensitivity = 150;
  engine.minP = 30;
  engine.smooth = 40;
  engine.adaptive = true;
  menus.process.mark = true;
  screen.noCat = true;
  engine.omitBase = true;
  engine.press = false;
  menus.process.signature = "Ana ñ 日本";
  menus.process.recordingShape = 2;
  menus.process.corner = 3;
  app.tablet = 2;  // WinTab
  closeClean();

  start();
  EXPECT_EQ(app.tablet, 2);
  EXPECT_EQ(locale.language, 3);
  EXPECT_FALSE(engine.lean);
  EXPECT_TRUE(app.sound);
  EXPECT_FALSE(app.flipPages);
  EXPECT_TRUE(app.wholeScale);
  EXPECT_EQ(input.keys["pen0"], 'Q');
  ASSERT_EQ(stationery.bank.size(), 17u);
  EXPECT_EQ(stationery.bank[16], mine);
  EXPECT_TRUE(stationery.favorites[16] && stationery.favorites[2] && !stationery.favorites[3]);
  EXPECT_EQ(engine.sensitivity, 150);
  EXPECT_EQ(engine.minP, 30);
  EXPECT_EQ(engine.smooth, 40);
  EXPECT_TRUE(engine.adaptive && menus.process.mark && screen.noCat && engine.omitBase);
  EXPECT_FALSE(engine.press);
  EXPECT_EQ(menus.process.signature, "Ana ñ 日本");
  EXPECT_EQ(menus.process.recordingShape, 2);
  EXPECT_EQ(menus.process.corner, 3);
}

TEST_F(SettingsTest, PreferencesOutOfRangeAreIgnoredWhole) {
  struct Case {
    std::string json;
    bool applied;
  };
  // The signature is the probe: it is valid in itself, so finding the default shows that one bad
  // number threw out the whole file. At the edges, Smoothing 95 is taken and 96 refused.
  const std::string tail = ",\"Signature\":\"Firma\"}";
  const Case cases[] = {
      {"{\"Sensitivity\":250" + tail, false},
      {"{\"Sensitivity\":29" + tail, false},
      {"{\"Sensitivity\":30,\"Minimum\":101" + tail, false},
      {"{\"Smoothing\":96" + tail, false},
      {"{\"Signature\":\"" + std::string(500, 'a') + "\"}", false},
      {"{\"Sensitivity\":200,\"Minimum\":0,\"Smoothing\":95" + tail, true},
      {"{\"sensitivity\":150" + tail, true},  // keys in any case
  };
  for (const Case& c : cases) {
    write(kPrefsFile, c.json);
    start();
    EXPECT_EQ(menus.process.signature, c.applied ? "Firma" : "Tarn Paint") << c.json;
  }
}

TEST_F(SettingsTest, AFieldOfTheWrongTypeKeepsItsDefaultAndTheRestIsRead) {
  // Shape 9 is out of range but falls back alone, unlike a Sensitivity out of range, which rejects
  // the file.
  write(kPrefsFile, "{\"Sensitivity\":\"high\",\"Minimum\":40,\"Mark\":1,\"NoCat\":true,\"Shape\":9,\"Corner\":2}");
  write(kOptionsFile,
        "{\"Lang\":\"en\",\"Lean\":false,\"Sound\":\"yes\",\"Keys\":{\"pen0\":\"Q\",\"rect\":81},\"Bank\":7,"
        "\"Fav\":[true,3,true]}");
  start();
  EXPECT_EQ(engine.sensitivity, 100);
  EXPECT_EQ(engine.minP, 40);
  EXPECT_FALSE(menus.process.mark);
  EXPECT_TRUE(screen.noCat);
  EXPECT_EQ(locale.language, 0);
  EXPECT_FALSE(engine.lean);
  EXPECT_FALSE(app.sound);
  EXPECT_EQ(input.keys["pen0"], 'B');
  // Keys are stored as numbers: 81 is the code of Q, while the string "Q" for pen0 is ignored.
  EXPECT_EQ(input.keys["rect"], 'Q');
  EXPECT_EQ(stationery.bank.size(), kStockNibs);
  // The 3 counts as false and still takes its place, so the third flag stays third.
  EXPECT_TRUE(stationery.favorites[0] && !stationery.favorites[1] && stationery.favorites[2]);

  auto p = parsePrefs(projtest::span(read(kPrefsFile)), Prefs{});
  ASSERT_TRUE(p);
  EXPECT_EQ(p->Shape, 0);  // out of range: the default
  EXPECT_EQ(p->Corner, 2);
}

TEST_F(SettingsTest, StudioOptionRangesAndTheBankLimit) {
  // 91 is one past Z and -1 is below the range, so both keys keep their defaults; 0 is accepted.
  write(kOptionsFile, "{\"Lang\":7,\"Keys\":{\"pen0\":91,\"pen6\":-1,\"rect\":0,\"nosuch\":70},\"Bank\":" +
                          userNibs(30) + "}");
  start(2);
  EXPECT_EQ(locale.language, 2);  // 7 is no language: the system's stays
  EXPECT_EQ(input.keys["pen0"], 'B');
  EXPECT_EQ(input.keys["pen6"], 'E');
  EXPECT_EQ(input.keys["rect"], 0);
  // count() and not [], which would insert the key.
  EXPECT_EQ(input.keys.count("nosuch"), 0u);
  ASSERT_EQ(stationery.bank.size(), kMaxNibs);
  EXPECT_EQ(stationery.bank[16].Name, "N0");
  // The stock nibs fill 0 to 15, so N0 is at 16 and N23 at 39; the entries after the limit are
  // dropped.
  EXPECT_EQ(stationery.bank[39].Name, "N23");

  write(kOptionsFile, "{\"Bank\":" + userNibs(10, true) + "}");
  start();
  ASSERT_EQ(stationery.bank.size(), kStockNibs + 5);  // the invalid ones are dropped
  // N1 is dropped and leaves no gap: N0 is at 16, N2 at 17.
  EXPECT_EQ(stationery.bank[17].Name, "N2");
}

TEST_F(SettingsTest, TheFirstStartSpeaksTheSystemLanguageAndAFileWins) {
  start(1);
  EXPECT_EQ(locale.language, 1);
  write(kOptionsFile, "{\"Lang\":3}");
  start(1);
  EXPECT_EQ(locale.language, 3);
}

TEST_F(SettingsTest, UnusableFilesGiveTheDefaultsAndAreKeptUntilASettingChanges) {
  // Ten MiB: valid JSON in the first ten characters, then spaces, so its size is the only reason
  // to refuse it.
  std::string big(10 << 20, ' ');
  big.replace(0, 10, "{\"Lang\":1}");
  const std::string bad[] = {"", "{\"Lang\":1", "{\"Lang\":1,\"Signature\":\"\xff\xfe\"}", "[1,2]", "null", big};
  for (const std::string& text : bad) {
    write(kPrefsFile, text);
    write(kOptionsFile, text);
    start();
    EXPECT_EQ(locale.language, 0);
    EXPECT_EQ(engine.sensitivity, 100);
    EXPECT_EQ(stationery.bank.size(), kStockNibs);
    closeClean();
    EXPECT_EQ(read(kPrefsFile), text) << "rewritten without a change";
    EXPECT_EQ(read(kOptionsFile), text);
  }
  // Both files still hold big, the last text of the loop. Sound belongs to the options, so only
  // that file is rewritten.
  start();
  app.sound = true;
  closeClean();
  EXPECT_NE(read(kOptionsFile), big);
  EXPECT_EQ(read(kPrefsFile), big);  // the preferences did not change
}

TEST_F(SettingsTest, NothingIsWrittenAtARefusedCloseOrWithoutTheFolder) {
  start();
  app.sound = true;
  engine.dirty = true;
  host.ask = [](const std::string&, int) { return kAnswerNo; };
  EXPECT_FALSE(appClose());
  EXPECT_FALSE(fs::exists(folder / kOptionsFile));

  fs::remove_all(cache);
  // A plain file in the folder's place keeps the program folder from being made; the close must
  // still be accepted and leave that file alone.
  projtest::writeText(cache.string(), "a file where the cache should be");
  start();
  EXPECT_TRUE(programFolder.folder.empty());
  app.sound = true;
  closeClean();
  EXPECT_TRUE(fs::is_regular_file(cache));
  fs::remove(cache);
}

TEST(SystemLanguage, LocaleNames) {
  struct Case {
    const char* name;
    int language;
  };
  // The two letters count in any case and must be followed by a separator or the end, so eng
  // doesn't match. 0 is both Spanish and the answer for an unknown language.
  for (Case c : {Case{"en_US.UTF-8", 1}, Case{"ru-RU", 2}, Case{"ja", 3}, Case{"JA_jp", 3}, Case{"es_ES", 0},
                 Case{"de_DE", 0}, Case{"C", 0}, Case{"", 0}, Case{"eng", 0}})
    EXPECT_EQ(languageOf(c.name), c.language) << c.name;
}

// "Escala entera" in the settings dialog: a click there turns the option
// on (the window hosts then choose whole-number scales), it is written with
// the studio options and read back; a file from before it knew the option
// keeps fractional scales.
TEST_F(SettingsTest, WholeScaleIsADialogOptionStoredWithTheStudioOptions) {
  start();
  EXPECT_FALSE(app.wholeScale);
  screen.intro = false;
  form.open = false;
  kit.popup = "prefs";
  appPaint();
  // The check box beside "Simetría vertical", in the dialog's second column.
  int x = (kit.sw - 520) / 2 + 12 + 244 + 5, y = (kit.sh - 389) / 2 + 32 + 141 + 5;
  mouseDown(x, y);
  mouseUp(x, y);
  EXPECT_TRUE(app.wholeScale);
  EXPECT_FALSE(engine.axis);
  closeClean();
  EXPECT_NE(read(kOptionsFile).find("\"WholeScale\":true"), std::string::npos) << read(kOptionsFile);
  start();
  EXPECT_TRUE(app.wholeScale);
  write(kOptionsFile, "{\"Lang\":1,\"Lean\":true,\"Sound\":false,\"Flip\":true}");
  start();
  EXPECT_FALSE(app.wholeScale);
  EXPECT_EQ(locale.language, 1);
}

}  // namespace
