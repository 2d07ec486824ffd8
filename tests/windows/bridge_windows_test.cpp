// The window procedure under real window messages: closing, size, typed
// characters, dropped files and pointers that are not pens; and the system
// clipboard with well-formed and malformed bitmaps.
#include <windows.h>

#include <shellapi.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "engine/engine_state.h"
#include "engine/replay.h"
#include "platform/windows/bridge_windows.h"
#include "project/capture.h"
#include "project/program_folder.h"
#include "project/wide_path.h"
#include "tools/layers.h"
#include "tools/selection.h"
#include "ui/app.h"
#include "ui/clipboard.h"
#include "ui/drops.h"
#include "ui/host.h"
#include "ui/menus.h"
#include "ui/new_project.h"
#include "ui/screen_state.h"
#include "ui/start_file.h"
#include "ui/studio.h"
#include "ui/ui_state.h"
#include "win_fixture.h"

namespace {

using tarn::win::hwnd;

// Fixture with the program's real window, created by its own host layer. Only the yes/no question
// is replaced: each one asked is noted in asked and answered with answer, so no message box can
// stop a run. A test changes answer between two messages to play a user who changes their mind.
struct Bridge : ::testing::Test {
  std::vector<std::pair<std::string, int>> asked;
  int answer = tarn::kAnswerNo;

  // The order matters: the host's functions go in first, the program starts on them, and then the
  // window is made. The question is replaced last so that the earlier steps cannot put another one
  // over it. The new-project form and the start screen are closed so that input reaches the main
  // screen.
  void SetUp() override {
    tarn::win::installHost();
    tarn::startApp();
    ASSERT_EQ(tarn::win::createWindow(GetModuleHandleW(nullptr)), 0);
    tarn::form.open = false;
    tarn::screen.intro = false;
    tarn::host.ask = [this](const std::string& text, int flags) {
      asked.push_back({text, flags});
      return answer;
    };
  }
  // Some tests have already closed the window, hence the check before destroying it. quitCode is
  // called only to empty the queue: the tests share one thread, and a quit message left behind
  // would be read by the next test. resetHost comes last and drops the question function that
  // holds a pointer to this fixture.
  void TearDown() override {
    tarn::app.modal = false;
    if (IsWindow(hwnd)) DestroyWindow(hwnd);
    quitCode();
    tarn::resetHost();
  }
  // The window belongs to this thread, so SendMessageW runs the window procedure directly and
  // returns when it is done. State can therefore be checked on the next line; only posted
  // messages, such as the quit, have to be fetched from the queue.
  static LRESULT send(UINT m, WPARAM w = 0, LPARAM l = 0) { return SendMessageW(hwnd, m, w, l); }
  // The window stays hidden (showing one costs Wine seconds without a window
  // manager), so the paint is asked for directly.
  static void paint() { send(WM_PAINT); }
  // The exit code of a posted quit message, -1 when there is none.
  static int quitCode() {
    // Takes out every waiting message, for any window, without dispatching it. If several quit
    // messages are waiting, the last one gives the code.
    MSG msg;
    int code = -1;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
      if (msg.message == WM_QUIT) code = int(msg.wParam);
    return code;
  }
};

TEST_F(Bridge, CloseWithoutChangesEndsWithExitCodeZero) {
  tarn::engine.dirty = false;
  send(WM_CLOSE);
  EXPECT_TRUE(asked.empty());
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_EQ(quitCode(), 0);
}

TEST_F(Bridge, CloseWithUnsavedChangesAsksAndOnlyYesCloses) {
  tarn::engine.dirty = true;
  send(WM_CLOSE);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].second, tarn::kAskYesNo);
  EXPECT_TRUE(IsWindow(hwnd));
  // The flag must be down again after a No, or the second close below would be ignored like one
  // that arrives during a dialog.
  EXPECT_FALSE(tarn::app.modal);
  answer = tarn::kAnswerYes;
  send(WM_CLOSE);
  EXPECT_FALSE(IsWindow(hwnd));
}

TEST_F(Bridge, CloseRequestsWhileADialogIsOpenAreIgnored) {
  tarn::app.modal = true;
  send(WM_CLOSE);
  EXPECT_TRUE(IsWindow(hwnd));
  tarn::app.modal = false;
  // A second close arriving while the close question is up.
  tarn::engine.dirty = true;
  // Sends the second close from inside the question, as the message loop of a real message box
  // could deliver it. If the procedure asked again here, it would call this function again without
  // end; one entry in asked shows that the inner close was dropped.
  tarn::host.ask = [this](const std::string& text, int flags) {
    asked.push_back({text, flags});
    send(WM_CLOSE);
    return tarn::kAnswerNo;
  };
  send(WM_CLOSE);
  EXPECT_EQ(asked.size(), 1u);
  EXPECT_TRUE(IsWindow(hwnd));
}

// The session ends with unsaved work, also while the close question is
// open: nothing more is asked, a rescue copy and the settings are written,
// the system may end the session, and the restart offers the copies.
TEST_F(Bridge, TheSessionsEndWritesARescueCopyWithoutAQuestion) {
  wintest::TempDir cache;
  tarn::host.cacheDir = cache.path;
  tarn::findProgramFolder(cache.path);
  const std::string rescues = tarn::backupDir();
  auto copies = [&] {
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW((tarn::winPath(rescues) + L"\\*.tarn").c_str(), &fd);
    int n = 0;
    if (h != INVALID_HANDLE_VALUE) {
      do n++;
      while (FindNextFileW(h, &fd));
      FindClose(h);
    }
    return n;
  };
  tarn::beginStroke(100, 100, 1);
  tarn::addSample(300, 200, 1);
  tarn::endStroke();
  tarn::engine.dirty = true;
  tarn::app.sound = true;  // a setting changed in this run
  EXPECT_EQ(send(WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF), TRUE);
  EXPECT_TRUE(asked.empty());
  EXPECT_EQ(copies(), 1);
  EXPECT_NE(GetFileAttributesW(tarn::winPath(tarn::folderFile("papeleria.json")).c_str()), INVALID_FILE_ATTRIBUTES);
  send(WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
  EXPECT_EQ(copies(), 1) << "the same work is copied once";
  EXPECT_TRUE(IsWindow(hwnd));
  WCHAR line[64] = {};
  DWORD size = 64, flags = 0;
  if (GetApplicationRestartSettings(GetCurrentProcess(), line, &size, &flags) == S_OK) {
    EXPECT_EQ(tarn::narrow(line), tarn::kRescueArgument);
    EXPECT_EQ(flags, DWORD(RESTART_NO_CRASH | RESTART_NO_HANG));
  }

  // While the close question is up, the session's end still copies.
  tarn::beginStroke(120, 100, 1);
  tarn::addSample(320, 220, 1);
  tarn::endStroke();
  tarn::host.ask = [this](const std::string& text, int flags) {
    asked.push_back({text, flags});
    EXPECT_EQ(send(WM_QUERYENDSESSION, 0, 0), TRUE);
    return tarn::kAnswerNo;
  };
  send(WM_CLOSE);
  EXPECT_EQ(asked.size(), 1u);
  EXPECT_EQ(copies(), 2);
  EXPECT_TRUE(IsWindow(hwnd));
  tarn::resetProgramFolder();
}

TEST_F(Bridge, MinimisingKeepsTheSizeAndRestoringTakesTheNewOne) {
  send(WM_SIZE, SIZE_RESTORED, MAKELPARAM(1000, 700));
  // A minimised window reports a client area of 0 x 0. Taking that as the new size would leave the
  // interface nothing to be laid out on, so 1000 x 700 has to survive.
  send(WM_SIZE, SIZE_MINIMIZED, MAKELPARAM(0, 0));
  EXPECT_EQ(tarn::kit.sw, 1000);
  EXPECT_EQ(tarn::kit.sh, 700);
  send(WM_SIZE, SIZE_RESTORED, MAKELPARAM(900, 650));
  EXPECT_EQ(tarn::kit.sw, 900);
}

TEST_F(Bridge, AClientAreaLargerThanAnyScreenIsCutToOne) {
  send(WM_SIZE, SIZE_RESTORED, MAKELPARAM(65000, 700));
  EXPECT_EQ(tarn::kit.sw, tarn::kMaxScreenSide);
  EXPECT_EQ(tarn::kit.sh, 700);
  paint();
  EXPECT_EQ(tarn::kit.screen.w, 16384);
  send(WM_SIZE, SIZE_RESTORED, MAKELPARAM(1000, 700));
}

TEST_F(Bridge, SmallestWindowAndNoErasing) {
  MINMAXINFO mm{};
  send(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mm));
  EXPECT_EQ(mm.ptMinTrackSize.x, 790);
  EXPECT_EQ(mm.ptMinTrackSize.y, 630);
  // A nonzero answer tells Windows that the background is dealt with, so it does not fill the
  // window before each paint.
  EXPECT_EQ(send(WM_ERASEBKGND), 1);
}

TEST_F(Bridge, PaintingWhileADialogIsOpenShowsTheLastFrame) {
  paint();
  size_t hits = tarn::kit.hits.size();
  ASSERT_GT(hits, 0u);
  tarn::app.modal = true;
  // Painting the interface fills this list again. Emptying it first makes a layout during the
  // dialog visible: the list stays empty only if the paint did not lay anything out.
  tarn::kit.hits.clear();
  paint();
  EXPECT_TRUE(tarn::kit.hits.empty()) << "the interface was laid out inside a dialog";
  tarn::app.modal = false;
  paint();
  EXPECT_EQ(tarn::kit.hits.size(), hits);
}

TEST_F(Bridge, TypedCharactersReachTheTextPromptAsUtf8) {
  std::string got;
  tarn::edit("", "Nombre", [&](const std::string& s) { got = s; });
  for (wchar_t c : std::wstring(L"a\u00F1\u65E5")) send(WM_CHAR, c);
  send(WM_CHAR, 0xDC00);          // a lone second half of a pair: nothing
  send(WM_CHAR, 0xD83C);          // a pair: one character, U+1F3A8
  send(WM_CHAR, 0xDFA8);
  send(WM_CHAR, 0xD83D);          // a first half that another character follows: dropped
  send(WM_CHAR, L'z');
  tarn::accept();
  EXPECT_EQ(got, "a\xC3\xB1\xE6\x97\xA5\xF0\x9F\x8E\xA8z");
}

TEST_F(Bridge, CharactersBeyondTheBasicPlaneArriveAsPairsAndAreTypedWhole) {
  // a😀b𠀋c as the keyboard sends it: one WM_CHAR for each UTF-16 unit.
  std::string got;
  tarn::edit("", "Texto editable", [&](const std::string& s) { got = s; });
  const std::wstring typed = L"a\U0001F600b\U0002000Bc";
  ASSERT_EQ(typed.size(), 7u);
  for (wchar_t c : typed) send(WM_CHAR, c);
  EXPECT_EQ(tarn::menus.prompt.entry, "a\U0001F600b\U0002000Bc");
  paint();  // the prompt draws the five characters
  tarn::accept();
  EXPECT_EQ(got, "a\U0001F600b\U0002000Bc");
}

TEST_F(Bridge, APointerThatIsNotAPenIsLeftToTheSystem) {
  send(WM_POINTERDOWN, MAKEWPARAM(4242, 0), MAKELPARAM(300, 300));
  send(WM_POINTERUPDATE, MAKEWPARAM(4242, 0), MAKELPARAM(310, 300));
  send(WM_POINTERUP, MAKEWPARAM(4242, 0), MAKELPARAM(310, 300));
  // Zero means that no pen is held; while a pen is down this is its id.
  EXPECT_EQ(tarn::app.pointer, 0);
  EXPECT_FALSE(tarn::engine.stroke);
}

TEST_F(Bridge, LosingTheCaptureEndsAMouseStroke) {
  tarn::fitView();
  send(WM_SIZE, SIZE_RESTORED, MAKELPARAM(1152, 753));
  paint();
  send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(560, 300));
  send(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(600, 320));
  ASSERT_TRUE(tarn::engine.stroke) << "the press did not start a stroke";
  EXPECT_EQ(GetCapture(), hwnd);
  // The message comes without a button release, as when another window takes the mouse. The stroke
  // has to end here because the release may never reach this window.
  send(WM_CAPTURECHANGED);
  EXPECT_FALSE(tarn::engine.stroke);
  // Moves after that draw nothing.
  size_t strokes = tarn::engine.doc.Strokes.size();
  send(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(620, 330));
  EXPECT_EQ(tarn::engine.doc.Strokes.size(), strokes);
}

// A drop handle as the shell makes it: DROPFILES and the wide paths, each
// ended by a NUL, and a closing NUL. DragFinish frees it.
HDROP makeDrop(const std::vector<std::wstring>& paths) {
  // Starts at one for the closing NUL, then each path adds its length and its own NUL. Two paths
  // of 5 units give 1 + 6 + 6 = 13.
  size_t units = 1;
  for (auto& p : paths) units += p.size() + 1;
  // GHND gives zeroed memory, so the closing NUL and the unused fields of the header need no
  // writing.
  HGLOBAL g = GlobalAlloc(GHND, sizeof(DROPFILES) + units * sizeof(wchar_t));
  auto* df = static_cast<DROPFILES*>(GlobalLock(g));
  // The offset of the list from the start of the block, in bytes. The write pointer below is
  // therefore also moved as char* before it becomes wchar_t*.
  df->pFiles = sizeof(DROPFILES);
  df->fWide = TRUE;
  wchar_t* out = reinterpret_cast<wchar_t*>(reinterpret_cast<char*>(df) + sizeof(DROPFILES));
  for (auto& p : paths) {
    std::memcpy(out, p.c_str(), (p.size() + 1) * sizeof(wchar_t));
    out += p.size() + 1;
  }
  GlobalUnlock(g);
  // Ownership goes with the handle: whoever handles the drop frees it, so the tests send each
  // handle once and do not touch it again.
  return static_cast<HDROP>(g);
}

// Replaces the import with one that notes the path and reports success, since an empty Err means
// no error. The dropped files need not exist, and the tests see just which paths get through and
// in what form.
struct Drops : Bridge {
  std::vector<std::string> imported;
  void SetUp() override {
    Bridge::SetUp();
    tarn::drops.importLayer = [this](const std::string& path) {
      imported.push_back(path);
      return tarn::Err();
    };
  }
};

TEST_F(Drops, OnlyTheFirstTwelveOfFifteenImagesAreImported) {
  std::vector<std::wstring> paths;
  for (int k = 0; k < 15; k++) paths.push_back(L"C:\\dibujos\\capa " + std::to_wstring(k) + L" \u00F1.png");
  send(WM_DROPFILES, reinterpret_cast<WPARAM>(makeDrop(paths)));
  // The paths numbered 0 to 11 arrive in their order; 12, 13 and 14 are left out.
  ASSERT_EQ(imported.size(), 12u);
  EXPECT_EQ(imported[0], "C:\\dibujos\\capa 0 \xC3\xB1.png");
  EXPECT_EQ(imported[11], "C:\\dibujos\\capa 11 \xC3\xB1.png");
}

TEST_F(Drops, HostilePathsAreSkippedWithoutHarm) {
  // With its ending this path has 40004 units, more than the 32767 a Windows path can have. It is
  // skipped, and the paths after it are still handled.
  std::wstring huge(40000, L'x');
  // 0xD800 is the first half of a surrogate pair with no second half. It has no UTF-8 form, so the
  // path arrives with U+FFFD, the bytes EF BF BD, in its place.
  std::wstring lone{L'C', L':', L'\\', wchar_t(0xD800), L'.', L'p', L'n', L'g'};
  send(WM_DROPFILES, reinterpret_cast<WPARAM>(makeDrop({huge + L".png", lone, L"C:\\ok.png"})));
  ASSERT_EQ(imported.size(), 2u);
  EXPECT_EQ(imported[0], "C:\\\xEF\xBF\xBD.png");
  EXPECT_EQ(imported[1], "C:\\ok.png");
}

TEST_F(Drops, NothingIsImportedWhileADialogIsOpen) {
  tarn::app.modal = true;
  send(WM_DROPFILES, reinterpret_cast<WPARAM>(makeDrop({L"C:\\a.png"})));
  tarn::app.modal = false;
  EXPECT_TRUE(imported.empty());
}

// ---- Clipboard

// Puts raw bytes on the clipboard in one format.
void putClipboard(UINT format, const std::vector<uint8_t>& bytes) {
  ASSERT_TRUE(OpenClipboard(hwnd));
  EmptyClipboard();
  // At least one byte is asked for, because a movable block of size zero is created as a discarded
  // one without memory.
  HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, std::max<size_t>(bytes.size(), 1));
  if (!bytes.empty()) std::memcpy(GlobalLock(g), bytes.data(), bytes.size()), GlobalUnlock(g);
  // Once this succeeds the block belongs to the system, so it is not freed here.
  ASSERT_TRUE(SetClipboardData(format, g));
  CloseClipboard();
}

std::vector<uint8_t> header(uint32_t size, int32_t w, int32_t h, uint16_t bits, uint32_t compression, size_t total) {
  // Built with at least 16 bytes and cut to total at the end, so the fixed fields can be written
  // even for a shorter result. Fields that would pass the end are left out by put32, and whatever
  // is not written, pixels and colour masks included, stays zero.
  std::vector<uint8_t> d(std::max<size_t>(total, 16), 0);
  auto put32 = [&](size_t at, uint32_t v) {
    if (at + 4 <= d.size()) std::memcpy(d.data() + at, &v, 4);
  };
  put32(0, size);
  put32(4, uint32_t(w));
  put32(8, uint32_t(h));
  if (d.size() >= 16) d[12] = 1, d[14] = uint8_t(bits), d[15] = uint8_t(bits >> 8);
  put32(16, compression);
  d.resize(total);
  return d;
}

TEST_F(Bridge, ClipboardRoundTripKeepsStraightAlphaBytesAndPixels) {
  tarn::Image im(2, 1);
  im.set(0, 0, {128, 0, 0, 128});  // half-transparent red, premultiplied
  im.set(1, 0, {10, 20, 30, 255});
  ASSERT_FALSE(tarn::copyWin(im));
  auto raw = tarn::host.readClipboard(tarn::kClipDibV5);
  ASSERT_TRUE(raw.has_value());
  ASSERT_GE(raw->size(), 132u);
  // The pixels follow the 124-byte header in the order blue, green, red, alpha. The premultiplied
  // red 128 at alpha 128 is divided back to 128 * 255 / 128 = 255, which gives 0, 0, 255, 128.
  EXPECT_EQ((std::vector<uint8_t>(raw->begin() + 124, raw->begin() + 128)), (std::vector<uint8_t>{0, 0, 255, 128}));
  auto back = tarn::readWin();
  ASSERT_TRUE(back.has_value()) << back.error().msg;
  EXPECT_EQ(back->w, 2);
  EXPECT_EQ(back->get(1, 0), (tarn::RGBA{10, 20, 30, 255}));
  // Red goes to straight alpha and back, so rounding may move it by one. Alpha itself is not
  // converted and must match exactly.
  EXPECT_NEAR(back->get(0, 0).R, 128, 1);
  EXPECT_EQ(back->get(0, 0).A, 128);
}

// Malformed bitmaps of every kind: refused with the clipboard's text.
struct Malformed {
  const char* what;
  UINT format;
  std::vector<uint8_t> bytes;
};

TEST_F(Bridge, MalformedClipboardBitmapsAreRefusedWithText) {
  // Where the size is the point, the bytes are there: 8193 x 1 comes with all its 32772 pixel
  // bytes, so only the width can be refused. Where the data is the point, it falls far short: 5000
  // x 5000 needs 100,000,000 bytes. The header size 0xFFFFFFF0 plus the 16 pixel bytes of 2 x 2
  // would wrap to 0 in 32-bit arithmetic and seem to fit.
  const Malformed cases[] = {
      {"shorter than a header", CF_DIB, std::vector<uint8_t>(12, 0x28)},
      {"header only, no pixels", CF_DIB, header(40, 1, 1, 32, 0, 40)},
      {"8193 pixels wide", CF_DIB, header(40, 8193, 1, 32, 0, 40 + 8193 * 4)},
      {"5000 x 5000 without the pixels", CF_DIB, header(40, 5000, 5000, 32, 0, 4096)},
      {"height zero", CF_DIB, header(40, 4, 0, 32, 0, 200)},
      {"negative width", CF_DIB, header(40, -4, 4, 32, 0, 200)},
      {"16 bits per pixel", CF_DIB, header(40, 2, 2, 16, 0, 48)},
      {"header size beyond the data", CF_DIB, header(0xFFFFFFF0u, 2, 2, 32, 0, 64)},
      {"bit fields without room for the masks", CF_DIB, header(40, 2, 2, 32, 3, 52)},
      {"24 bits, rows cut short", CF_DIB, header(40, 100, 100, 24, 0, 400)},
      {"zero bits per pixel", CF_DIB, header(40, 2, 2, 0, 0, 80)},
      {"V5 header claiming 8192 x 8192", CF_DIBV5, header(124, 8192, 8192, 32, 3, 124 + 64)},
  };
  for (const Malformed& c : cases) {
    putClipboard(c.format, c.bytes);
    auto im = tarn::readWin();
    ASSERT_FALSE(im.has_value()) << c.what;
    EXPECT_EQ(im.error().msg, tarn::kClipNoBitmap) << c.what;
  }
}

// The copy command puts the selected pixels on the Windows clipboard, and
// the paste command turns another program's 32-bit bitmap into a new layer.
TEST_F(Bridge, CopyAndPasteCommandsGoThroughTheWindowsClipboard) {
  tarn::start(64, 48);
  tarn::Image art(64, 48);
  // Each pixel gets a colour of its own, at most 252 and 235, so nothing wraps and a colour tells
  // where it came from.
  for (int y = 0; y < 48; y++)
    for (int x = 0; x < 64; x++) art.set(x, y, {uint8_t(x * 4), uint8_t(y * 5), 90, 255});
  tarn::engine.doc.Strokes.push_back(tarn::rasterStroke(art, 2));
  // The stroke was put straight into the document, so the layers have to be drawn again from it
  // before there is anything to copy.
  tarn::replayAll();
  auto sel = std::make_shared<tarn::Mask>(64, 48);
  // Selects x 6 to 29 and y 4 to 19, that is 24 x 16 pixels. The copy is cut to this box, so its
  // pixel (0, 0) is the page's (6, 4).
  for (int y = 4; y < 20; y++)
    for (int x = 6; x < 30; x++) sel->at(x, y) = 255;
  tarn::markSelection(sel);
  tarn::action("copy");
  ASSERT_EQ(tarn::engine.message, "Copiado");
  auto raw = tarn::host.readClipboard(tarn::kClipDibV5);
  ASSERT_TRUE(raw.has_value());
  auto copied = tarn::parseDib(*raw, tarn::kClipDibV5);
  ASSERT_TRUE(copied.has_value());
  ASSERT_EQ(copied->w, 24);
  EXPECT_EQ(copied->get(0, 0), art.get(6, 4));

  // Another program's bitmap: a plain 40-byte header, 2 x 2, bottom-up rows.
  std::vector<uint8_t> dib = header(40, 2, 2, 32, 0, 40 + 16);
  const uint8_t rows[16] = {255, 0, 0, 0, 0, 255, 0, 0,    // bottom row: blue, green
                            0, 0, 255, 0, 10, 20, 30, 0};  // top row: red, (30, 20, 10)
  std::memcpy(dib.data() + 40, rows, 16);
  putClipboard(CF_DIB, dib);
  const int64_t count = tarn::engine.doc.Count;
  tarn::action("paste");
  ASSERT_EQ(tarn::engine.doc.Count, count + 1);
  EXPECT_EQ(tarn::engine.doc.Names[size_t(tarn::engine.layer)], "Portapapeles");
  const tarn::Image& layer = *tarn::engine.layers[size_t(tarn::engine.layer)][0];
  // The 2 x 2 bitmap lands in the middle of the 64 x 48 page: (64 - 2) / 2 = 31 and (48 - 2) / 2 =
  // 23. The rows are stored bottom-up, so the second stored row, starting with red, is the upper
  // one. The fourth byte of each pixel is zero in the bitmap, yet the layer is opaque.
  EXPECT_EQ(layer.get(31, 23), (tarn::RGBA{255, 0, 0, 255}));
  EXPECT_EQ(layer.get(32, 23), (tarn::RGBA{30, 20, 10, 255}));
  EXPECT_EQ(layer.get(31, 24), (tarn::RGBA{0, 0, 255, 255}));
  EXPECT_EQ(layer.get(32, 24), (tarn::RGBA{0, 255, 0, 255}));
  EXPECT_EQ(tarn::kit.popup, "place");
}

TEST_F(Bridge, ABusyClipboardFailsAtOnce) {
  // Keeps the two threads in step: 1 means the other thread has the clipboard, 2 tells it to let
  // go. The clipboard is held by another thread's window, as another program would hold it.
  std::atomic<int> stage{0};
  std::thread holder([&] {
    HWND other = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 1, 1, HWND_MESSAGE, nullptr, nullptr, nullptr);
    OpenClipboard(other);
    stage = 1;
    while (stage != 2) Sleep(1);
    CloseClipboard();
    // A window can be destroyed only by the thread that made it, so this happens here and not
    // after the join.
    DestroyWindow(other);
  });
  while (stage != 1) Sleep(1);
  DWORD t0 = GetTickCount();
  EXPECT_EQ(tarn::copyWin(tarn::Image(1, 1)).msg, tarn::kClipBusy);
  EXPECT_EQ(tarn::readWin().error().msg, tarn::kClipNoBitmap);
  // Bounds both calls together, so neither may wait long for the clipboard. The unsigned
  // difference stays right even if the tick counter wraps between the two readings.
  EXPECT_LT(GetTickCount() - t0, 2000u);
  // Has to come before the join, because the holder waits for it and would otherwise never end.
  stage = 2;
  holder.join();
}

}  // namespace

namespace {

// ---- Pen

POINTER_PEN_INFO penInfo(UINT32 pressure, INT32 tiltX, INT32 tiltY, PEN_MASK mask, POINTER_FLAGS flags = 0) {
  // Starts zeroed, so a record holds only what the test passes in.
  POINTER_PEN_INFO pi{};
  pi.pointerInfo.pointerType = PT_PEN;
  pi.pointerInfo.pointerFlags = flags;
  pi.penMask = mask;
  pi.pressure = pressure;
  pi.tiltX = tiltX, pi.tiltY = tiltY;
  return pi;
}

TEST(PenRecord, PressureTiltAndCancelFromThePensData) {
  struct Case {
    UINT32 pressure;
    INT32 tx, ty;
    PEN_MASK mask;
    bool hasPressure;
    double v, tiltX, tiltY;
  };
  const PEN_MASK all = PEN_MASK_PRESSURE | PEN_MASK_TILT_X | PEN_MASK_TILT_Y;
  const Case cases[] = {
      {512, 60, 60, all, true, 0.5, 60, 60},
      {1024, -80, 80, all, true, 1.0, -80, 80},
      {2048, 0, 0, all, true, 2.0, 0, 0},                    // the event layer caps it at 1
      {700, 45, 30, PEN_MASK_NONE, false, 700 / 1024.0, 0, 0},  // no pressure, no tilt reported
  };
  // Pressure is divided by 1024, so 512 gives 0.5, and is not capped here. Without the mask bits
  // the last case still carries 700 / 1024 but is marked as having no pressure, and its tilt of 45
  // and 30 becomes 0.
  for (const Case& c : cases) {
    tarn::PenRecord r = tarn::win::penRecord(7, penInfo(c.pressure, c.tx, c.ty, c.mask), 30, 40);
    EXPECT_EQ(r.id, 7);
    EXPECT_EQ(r.x, 30);
    EXPECT_EQ(r.y, 40);
    EXPECT_EQ(r.hasPressure, c.hasPressure);
    EXPECT_DOUBLE_EQ(r.pressure, c.v);
    EXPECT_EQ(r.tiltX, c.tiltX);
    EXPECT_EQ(r.tiltY, c.tiltY);
    EXPECT_FALSE(r.canceled);
  }
  EXPECT_TRUE(tarn::win::penRecord(7, penInfo(0, 0, 0, all, POINTER_FLAG_CANCELED), 0, 0).canceled);
}

TEST_F(Bridge, ASecondPenIsIgnoredUntilTheFirstIsLifted) {
  send(WM_SIZE, SIZE_RESTORED, MAKELPARAM(1152, 753));
  paint();
  const PEN_MASK all = PEN_MASK_PRESSURE | PEN_MASK_TILT_X | PEN_MASK_TILT_Y;
  // Records go straight to penInput, because a pointer message needs a real pen behind its id for
  // the system to give any data.
  auto rec = [&](UINT32 id, int x, int y) { return tarn::win::penRecord(id, penInfo(512, 60, 60, all), x, y); };
  ASSERT_TRUE(tarn::penInput(tarn::PenEvent::down, rec(7, 560, 300)));
  ASSERT_EQ(tarn::app.pointer, 7);
  ASSERT_TRUE(tarn::engine.stroke);
  EXPECT_EQ(tarn::engine.tiltNow, 84);
  size_t strokes = tarn::engine.doc.Strokes.size();
  // The events of pen 9 are answered with true as well, though they change neither the held id nor
  // the stroke.
  EXPECT_TRUE(tarn::penInput(tarn::PenEvent::down, rec(9, 600, 400)));
  EXPECT_TRUE(tarn::penInput(tarn::PenEvent::update, rec(9, 610, 410)));
  EXPECT_TRUE(tarn::penInput(tarn::PenEvent::up, rec(9, 610, 410)));
  EXPECT_EQ(tarn::app.pointer, 7);
  EXPECT_TRUE(tarn::engine.stroke);
  EXPECT_EQ(tarn::engine.doc.Strokes.size(), strokes);
  // The mouse messages the system makes for the pen are ignored too.
  send(WM_LBUTTONUP, 0, MAKELPARAM(560, 300));
  EXPECT_TRUE(tarn::engine.stroke);
  // Pen 7 must still work after all this: its own lift, not that of pen 9, ends the stroke and
  // frees the pointer.
  EXPECT_TRUE(tarn::penInput(tarn::PenEvent::update, rec(7, 580, 320)));
  EXPECT_TRUE(tarn::penInput(tarn::PenEvent::up, rec(7, 580, 320)));
  EXPECT_EQ(tarn::app.pointer, 0);
  EXPECT_FALSE(tarn::engine.stroke);
}

}  // namespace
