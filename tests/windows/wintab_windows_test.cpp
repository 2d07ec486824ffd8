// The WinTab path of the window with the test library (wintab32-test, in
// the folder "wintab-test" beside this program): the choice of path, the
// fallback and its message, the context suspended and restored with the
// window's activation, and a scripted stroke drawn through the message
// loop. Run with the system's own wintab32 disabled (WINEDLLOVERRIDES
// wintab32=n under Wine), so that only the test library can load.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/engine_state.h"
#include "platform/windows/bridge_windows.h"
#include "platform/windows/wintab_windows.h"
#include "ui/app.h"
#include "ui/host.h"
#include "ui/new_project.h"
#include "ui/screen_state.h"
#include "ui/tablet.h"

namespace {

using tarn::win::hwnd;

std::wstring libraryFolder() {
  wchar_t path[MAX_PATH];
  DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring p(path, n);
  return p.substr(0, p.find_last_of(L"\\/") + 1) + L"wintab-test\\";
}

struct Wintab : ::testing::Test {
  DLL_DIRECTORY_COOKIE cookie = nullptr;
  void SetUp() override {
    cookie = AddDllDirectory(libraryFolder().c_str());
    DeleteFileW((libraryFolder() + L"wintab32-log.txt").c_str());
    tarn::win::installHost();
    tarn::startApp();
    ASSERT_EQ(tarn::win::createWindow(GetModuleHandleW(nullptr)), 0);
    tarn::form.open = false;
    tarn::screen.intro = false;
    tarn::engine.message.clear();
  }
  void TearDown() override {
    tarn::win::tabletClose();
    if (IsWindow(hwnd)) DestroyWindow(hwnd);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
    DeleteFileW((libraryFolder() + L"wintab32-script.txt").c_str());
    if (cookie) RemoveDllDirectory(cookie);
    tarn::app.tablet = tarn::kTabletAuto;
    tarn::resetHost();
  }
  static void script(const std::string& text) {
    std::ofstream out(std::filesystem::path(libraryFolder() + L"wintab32-script.txt"), std::ios::binary);
    out << text;
  }
  static std::string log() {
    std::ifstream in(std::filesystem::path(libraryFolder() + L"wintab32-log.txt"), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Message-loop turns for ms milliseconds, as the program's loop runs them.
  static void pump(int ms) {
    DWORD end = GetTickCount() + DWORD(ms);
    while (GetTickCount() < end) {
      MSG msg;
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
        tarn::win::tabletTurn(hwnd);
      }
      tarn::win::tabletTurn(hwnd);
      Sleep(5);
    }
  }
};

TEST_F(Wintab, AutomaticOpensAContextWhenTheLibraryReportsADevice) {
  script("devices 1\n");
  tarn::win::tabletTurn(hwnd);
  ASSERT_TRUE(tarn::win::tabletLoaded()) << "the test library is not in wintab-test";
  EXPECT_TRUE(tarn::win::tabletOpen());
  EXPECT_EQ(tarn::engine.message, "");
  EXPECT_NE(log().find("queue 256"), std::string::npos) << log();
  // Windows Ink chosen in the settings: the context is closed at once.
  tarn::app.tablet = tarn::kTabletInk;
  tarn::win::tabletTurn(hwnd);
  EXPECT_FALSE(tarn::win::tabletOpen());
  EXPECT_NE(log().find("close"), std::string::npos);
}

TEST_F(Wintab, AutomaticWithoutADeviceIsWindowsInkSilently) {
  script("devices 0\n");
  tarn::win::tabletTurn(hwnd);
  EXPECT_FALSE(tarn::win::tabletOpen());
  EXPECT_EQ(tarn::engine.message, "");
  EXPECT_EQ(log().find("open"), std::string::npos);
}

TEST_F(Wintab, ABrokenContextFallsBackToWindowsInkWithAMessage) {
  script("open fail\n");
  tarn::form.open = true;  // the message waits for the form to go
  tarn::win::tabletTurn(hwnd);
  EXPECT_FALSE(tarn::win::tabletOpen());
  EXPECT_NE(log().find("open refused"), std::string::npos);
  EXPECT_EQ(tarn::engine.message, "");
  tarn::form.open = false;
  tarn::win::tabletTurn(hwnd);
  EXPECT_EQ(tarn::engine.message, tarn::kTabletBroken);
}

TEST_F(Wintab, TheContextIsSuspendedWhileTheWindowIsInactiveOrMinimised) {
  script("devices 1\n");
  tarn::win::tabletTurn(hwnd);
  ASSERT_TRUE(tarn::win::tabletOpen());
  SendMessageW(hwnd, WM_ACTIVATE, WA_INACTIVE, 0);
  EXPECT_NE(log().find("enable 0\noverlap 0\n"), std::string::npos) << log();
  SendMessageW(hwnd, WM_ACTIVATE, WA_ACTIVE, 0);
  EXPECT_NE(log().find("enable 1\noverlap 1\n"), std::string::npos) << log();
  SendMessageW(hwnd, WM_SIZE, SIZE_MINIMIZED, 0);
  EXPECT_NE(log().rfind("enable 0"), log().find("enable 0")) << log();
}

TEST_F(Wintab, AScriptedStrokeReachesThePageThroughTheLoop) {
  tarn::appSize(1152, 753);
  tarn::appPaint();
  // Three packets touching the page's middle with a pressure of half the
  // range, then the lift; screen and client are one here (the hidden
  // window's client origin is subtracted).
  POINT o{0, 0};
  ClientToScreen(hwnd, &o);
  std::string s = "extent 25600 16000\npressure 0 8191\naltitude 900\n";
  int vx = GetSystemMetrics(SM_CXVIRTUALSCREEN), vy = GetSystemMetrics(SM_CYVIRTUALSCREEN);
  for (int i = 0; i <= 3; i++) {
    double cx = 560 + 10 * i + o.x, cy = 380 + o.y;
    s += "packet 1 " + std::to_string(i < 3 ? 1 : 0) + " " + std::to_string(int(cx * 25600 / vx)) + " " +
         std::to_string(int(cy * 16000 / vy)) + " 4096 0 450\n";
  }
  script(s + "done\n");
  size_t before = tarn::engine.doc.Strokes.size();
  tarn::win::tabletTurn(hwnd);
  ASSERT_TRUE(tarn::win::tabletOpen());
  pump(500);
  ASSERT_NE(log().find("done"), std::string::npos) << log();
  ASSERT_EQ(tarn::engine.doc.Strokes.size(), before + 1);
  const tarn::Stroke& st = tarn::engine.doc.Strokes.back();
  ASSERT_EQ(st.Points.size(), 3u);
  EXPECT_NEAR(st.Points[0].V, 4096.0 / 8191 * 0.88 + 0.12, 1e-9);
  EXPECT_EQ(tarn::engine.tiltNow, 45);
  EXPECT_EQ(tarn::app.pointer, 0);
  EXPECT_FALSE(tarn::win::tabletContact());
}

}  // namespace
