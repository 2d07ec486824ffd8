// The file named on the command line, under real window messages: a project
// opens, and a bad path gets the program's error box while the window and
// the start go on. Also the system's suggested rectangle when the DPI changes.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine_state.h"
#include "platform/windows/bridge_windows.h"
#include "export/save_kinds.h"
#include "project/project_file.h"
#include "project/wide_path.h"
#include "ui/app.h"
#include "ui/drops.h"
#include "ui/host.h"
#include "ui/locale.h"
#include "ui/new_project.h"
#include "ui/ui_state.h"
#include "win_fixture.h"

namespace {

using tarn::win::hwnd;

// Each test drives openCommandLine against a real window and compares what the program would have
// shown with the state it is left in. The host's question box is replaced by a recorder that
// answers OK at once, so an error neither blocks the run nor passes unnoticed. Files live in a
// temporary folder made anew for each test.
struct StartFile : ::testing::Test {
  std::vector<std::pair<std::string, int>> asked;
  wintest::TempDir dir;

  void SetUp() override {
    tarn::win::installHost();
    tarn::startApp();
    ASSERT_EQ(tarn::win::createWindow(GetModuleHandleW(nullptr)), 0);
    // Set after installHost so the recorder is the one in place. It captures the fixture, so
    // TearDown calls resetHost while the fixture still exists.
    tarn::host.ask = [this](const std::string& text, int flags) {
      asked.push_back({text, flags});
      return tarn::kAnswerOk;
    };
  }
  void TearDown() override {
    if (IsWindow(hwnd)) DestroyWindow(hwnd);
    MSG msg;
    // With no window given, this takes whatever the thread still has queued, WM_QUIT included, so
    // nothing leaks into the next test.
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
    tarn::resetHost();
  }
  // The quotes keep a path with spaces as one argument.
  static void open(const std::wstring& path) { tarn::win::openCommandLine((L"tarn.exe \"" + path + L"\"").c_str()); }
  std::wstring in(const std::string& name) { return tarn::widen(dir.path + "\\" + name); }
};

TEST_F(StartFile, ProjectBeyondAsciiOpensInPlaceOfTheForm) {
  tarn::start(200, 120);
  // The literal is split before "and" because its a is a hex digit and would be read into the \xB1
  // escape.
  std::string path = dir.path + "\\libro \xC3\xB1" "and\xC3\xBA \xE6\x97\xA5\xE6\x9C\xAC.tarn";
  ASSERT_FALSE(tarn::save(path, "tarn", 0));
  tarn::startApp();
  ASSERT_TRUE(tarn::form.open);
  open(tarn::widen(path));
  EXPECT_TRUE(asked.empty());
  EXPECT_FALSE(tarn::form.open);
  EXPECT_EQ(tarn::engine.doc.W, 200);
}

TEST_F(StartFile, NoArgumentIsAnOrdinaryStart) {
  tarn::win::openCommandLine(L"tarn.exe");
  tarn::win::openCommandLine(L"\"C:\\Program Files\\Tarn Paint\\tarn.exe\"  ");
  EXPECT_TRUE(asked.empty());
  EXPECT_TRUE(tarn::form.open);
}

TEST_F(StartFile, BadPathsGetTheProgramsErrorAndTheWindowGoesOn) {
  CreateDirectoryW(in("carpeta.tarn").c_str(), nullptr);
  HANDLE f = CreateFileW(in("notas.txt").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  ASSERT_NE(f, INVALID_HANDLE_VALUE);
  CloseHandle(f);
  // 3 characters of root, 32759 letters and 5 of extension make 32767.
  std::wstring longest = L"C:\\" + std::wstring(32767 - 3 - 5, L'a') + L".tarn";
  ASSERT_EQ(longest.size(), 32767u);
  // An empty text stands for any non-empty message.
  struct Case {
    std::wstring path;
    std::string text;
  } cases[] = {
      {in("falta.tarn"), tarn::winError(ERROR_FILE_NOT_FOUND)},
      {in("carpeta.tarn"), tarn::winError(ERROR_ACCESS_DENIED)},
      {in("notas.txt"), tarn::kImportFailed},
      {in("ausente \xC3\xB1" "and\xC3\xBA \xE6\x97\xA5\xE6\x9C\xAC.tarn"), tarn::winError(ERROR_FILE_NOT_FOUND)},
      {longest, ""},  // the system's text for a name past its limit
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(tarn::narrow(c.path.substr(0, 100)));
    asked.clear();
    // Brings the form back, so every case starts alike.
    tarn::startApp();
    open(c.path);
    ASSERT_EQ(asked.size(), 1u);
    if (!c.text.empty()) {
      EXPECT_EQ(asked[0].first, tarn::tr(c.text));  // as the box shows it, in the system's language
    }
    EXPECT_FALSE(asked[0].first.empty());
    EXPECT_EQ(asked[0].second, tarn::kAskError);
    EXPECT_TRUE(tarn::form.open);
    EXPECT_FALSE(tarn::app.modal);
    EXPECT_TRUE(IsWindow(hwnd));
    // SendMessageW returns only after the window procedure has handled the paint, so the next
    // check sees its result.
    SendMessageW(hwnd, WM_PAINT, 0, 0);
    EXPECT_EQ(tarn::kit.screen.w, tarn::kit.sw);
  }
}

TEST(DpiChange, WindowTakesTheSuggestedRectangle) {
  tarn::win::installHost();
  tarn::startApp();
  ASSERT_EQ(tarn::win::createWindow(GetModuleHandleW(nullptr)), 0);
  RECT suggested{40, 30, 40 + 1000, 30 + 720};
  // 144 is 150 % of the base 96 DPI.
  SendMessageW(hwnd, WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
  RECT now;
  GetWindowRect(hwnd, &now);
  EXPECT_EQ(now.left, 40);
  EXPECT_EQ(now.top, 30);
  EXPECT_EQ(now.right - now.left, 1000);
  EXPECT_EQ(now.bottom - now.top, 720);
  // The frame takes part of the 1000 by 720, so the kit is compared with the client area.
  RECT client;
  GetClientRect(hwnd, &client);
  EXPECT_EQ(tarn::kit.sw, client.right);  // 150 % stays at 1x
  EXPECT_EQ(tarn::kit.sh, client.bottom);
  DestroyWindow(hwnd);
  tarn::resetHost();
}

}  // namespace
