// The window procedure: each window message becomes one call of the
// platform-free event layer (ui/app.h), and WM_PAINT copies the frame it
// draws to the window.
#include "platform/windows/bridge_windows.h"
#include "platform/windows/wintab_windows.h"

#include <shellapi.h>
#include <windowsx.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/engine_state.h"
#include "project/sessions.h"
#include "project/wide_path.h"
#include "ui/app.h"
#include "ui/blit.h"
#include "ui/drops.h"
#include "ui/locale.h"
#include "ui/scale.h"
#include "ui/start_file.h"
#include "ui/ui_state.h"
#include "ui/utf16_units.h"

namespace tarn::win {

HWND hwnd = nullptr;

namespace {

// Longest dropped path read, in UTF-16 units with the terminator.
constexpr UINT kDropPathUnits = 32768;

struct Bridge {
  std::vector<uint8_t> bitmap;  // the last frame as 32-bit BGRX, reused while the size stays
  int bw = 0, bh = 0;           // its size in device pixels
  ViewScale scale;              // device pixels per logical pixel (ui/scale.h)
  bool wholeOnly = false;       // the studio option the scale was chosen with
  int dw = 0, dh = 0;           // the client size in device pixels
  Utf16Units units;             // a character typed as two WM_CHAR messages, half way
};
Bridge bridge;

// A user32 call looked up at run time: systems (and Wine versions) without
// it still run the program, without what it adds.
template <class Fn>
Fn user32(const char* name) {
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), name)));
}

using GetPointerPenInfoFn = BOOL(WINAPI*)(UINT32, POINTER_PEN_INFO*);
using GetPointerDeviceRectsFn = BOOL(WINAPI*)(HANDLE, RECT*, RECT*);
using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
using AdjustWindowRectExForDpiFn = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);

// Without the pointer API the program runs with the mouse path alone.
GetPointerPenInfoFn penInfoCall() {
  static auto fn = user32<GetPointerPenInfoFn>("GetPointerPenInfo");
  return fn;
}

// The window's DPI (Windows 10 1607 and later), else the screen's.
int windowDpi(HWND w) {
  static auto fn = user32<GetDpiForWindowFn>("GetDpiForWindow");
  if (fn)
    if (UINT dpi = fn(w)) return int(dpi);
  HDC dc = GetDC(nullptr);
  int dpi = dc ? GetDeviceCaps(dc, LOGPIXELSX) : kBaseDpi;
  if (dc) ReleaseDC(nullptr, dc);
  return dpi > 0 ? dpi : kBaseDpi;
}

// The interface scale on the monitor that holds most of `area`, at `dpi`:
// its work area less the window's frame at that DPI is what the client
// area may take.
ViewScale scaleFor(const RECT& area, int dpi) {
  bridge.wholeOnly = app.wholeScale;
  MONITORINFO mi{};
  mi.cbSize = sizeof mi;
  if (!GetMonitorInfoW(MonitorFromRect(&area, MONITOR_DEFAULTTONEAREST), &mi)) return wholeScale(1);
  RECT frame{0, 0, 0, 0};
  static auto adjust = user32<AdjustWindowRectExForDpiFn>("AdjustWindowRectExForDpi");
  if (!adjust || !adjust(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0, UINT(dpi)))
    AdjustWindowRectEx(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0);
  int w = (mi.rcWork.right - mi.rcWork.left) - (frame.right - frame.left);
  int h = (mi.rcWork.bottom - mi.rcWork.top) - (frame.bottom - frame.top);
  return interfaceScale(dpi, w, h, bridge.wholeOnly);
}

// The client area in device pixels, shown as logical pixels at the scale;
// the bitmap is no larger than a screen can be on either side.
void resized(int dw, int dh) {
  dw = std::min(dw, kMaxScreenSide), dh = std::min(dh, kMaxScreenSide);
  bridge.dw = dw, bridge.dh = dh;
  appSize(logicalSize(dw, bridge.scale), logicalSize(dh, bridge.scale));
}

// The window moved to a monitor of another DPI: the system's suggested
// rectangle, and the scale for it.
void dpiChanged(HWND w, int dpi, const RECT& suggested) {
  bridge.scale = scaleFor(suggested, dpi);
  SetWindowPos(w, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
               suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
  // The size message may not come (the same size): the new scale counts anyway.
  RECT c;
  if (GetClientRect(w, &c)) resized(c.right, c.bottom);
  InvalidateRect(w, nullptr, FALSE);
}

// The studio option "Escala entera" changed: the scale again, on the
// window's monitor at its DPI.
void wholeScaleChanged(HWND w) {
  RECT r, c;
  if (!GetWindowRect(w, &r)) return;
  bridge.scale = scaleFor(r, windowDpi(w));
  if (GetClientRect(w, &c)) resized(c.right, c.bottom);
  InvalidateRect(w, nullptr, FALSE);
}

// A mouse message's position: signed device pixels, negative outside the
// left or top edge while captured.
double mouseX(LPARAM lp) { return toLogical(GET_X_LPARAM(lp), bridge.scale); }
double mouseY(LPARAM lp) { return toLogical(GET_Y_LPARAM(lp), bridge.scale); }

// The pen's position on the screen in device pixels, from its HIMETRIC
// location on the digitizer, which is finer than the pixel location. The
// pixel location where the system gives no digitizer rectangle, or where the
// two disagree by more than a pixel (a digitizer mapped otherwise by its
// driver): the finer value only refines the pixel.
void penScreen(const POINTER_INFO& info, double& x, double& y) {
  const double px = info.ptPixelLocation.x, py = info.ptPixelLocation.y;
  x = px, y = py;
  static auto rects = user32<GetPointerDeviceRectsFn>("GetPointerDeviceRects");
  RECT device, display;
  if (!rects || !rects(info.sourceDevice, &device, &display)) return;
  if (device.right <= device.left || device.bottom <= device.top) return;
  double fx = mapRange(info.ptHimetricLocation.x, device.left, device.right, display.left, display.right);
  double fy = mapRange(info.ptHimetricLocation.y, device.top, device.bottom, display.top, display.bottom);
  if (std::abs(fx - px) <= 1 && std::abs(fy - py) <= 1) x = fx, y = fy;
}

// kit.screen into the bitmap the window shows.
void convertFrame() {
  const ViewScale& s = bridge.scale;
  int dw = bridge.dw > 0 ? bridge.dw : deviceSize(kit.screen.w, s);
  int dh = bridge.dh > 0 ? bridge.dh : deviceSize(kit.screen.h, s);
  screenToBgrxAt(kit.screen, s, dw, dh, bridge.bitmap);
  bridge.bw = dw, bridge.bh = dh;
}

void display(HWND w) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(w, &ps);
  if (kit.sw > 0 && kit.sh > 0) {
    // While a native dialog runs the interface is not laid out again from
    // inside its message loop; the window shows the last frame.
    if (!app.modal) {
      appPaint();
      convertFrame();
    }
    if (bridge.bw > 0 && bridge.bh > 0) {
      BITMAPINFO bi{};
      bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
      bi.bmiHeader.biWidth = bridge.bw;
      bi.bmiHeader.biHeight = -bridge.bh;  // rows top-down
      bi.bmiHeader.biPlanes = 1;
      bi.bmiHeader.biBitCount = 32;
      bi.bmiHeader.biCompression = BI_RGB;
      StretchDIBits(dc, 0, 0, bridge.bw, bridge.bh, 0, 0, bridge.bw, bridge.bh, bridge.bitmap.data(), &bi,
                    DIB_RGB_COLORS, SRCCOPY);
    }
  }
  EndPaint(w, &ps);
}

}  // namespace

void presentNow() {
  if (!hwnd || kit.sw <= 0 || kit.sh <= 0) return;
  convertFrame();
  // Painted as while a dialog is open: the frame as it is, no layout.
  bool was = app.modal;
  app.modal = true;
  InvalidateRect(hwnd, nullptr, FALSE);
  UpdateWindow(hwnd);
  app.modal = was;
}

namespace {

// The pen path; false when the message is to go to DefWindowProcW (not a
// pen, or a dialog is open).
bool pen(PenEvent e, WPARAM wp) {
  GetPointerPenInfoFn info = penInfoCall();
  POINTER_PEN_INFO pi{};
  UINT32 id = GET_POINTERID_WPARAM(wp);
  if (!info || !info(id, &pi)) return false;
  // The same contact read through WinTab: one stroke, not two.
  tabletDrain();
  if (tabletOwnsPen()) return !app.modal;
  double x, y;
  penScreen(pi.pointerInfo, x, y);
  POINT origin{0, 0};
  ClientToScreen(hwnd, &origin);
  return penInput(e, penRecord(id, pi, toLogical(x - origin.x, bridge.scale), toLogical(y - origin.y, bridge.scale)));
}

// The dropped paths (at most the first 12), then the shared drop handling.
void dropped(HDROP drop) {
  std::vector<std::string> paths;
  if (!app.modal) {
    UINT n = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    std::vector<wchar_t> buf(kDropPathUnits);
    for (UINT i = 0; i < n && i < kMaxDrops; i++) {
      // A path longer than the buffer would arrive cut short: it is skipped.
      UINT need = DragQueryFileW(drop, i, nullptr, 0);
      if (need == 0 || need >= kDropPathUnits) continue;
      UINT len = DragQueryFileW(drop, i, buf.data(), kDropPathUnits);
      if (len == 0 || len > need) continue;
      paths.push_back(narrow(std::wstring_view(buf.data(), len)));
    }
  }
  DragFinish(drop);
  if (!paths.empty()) dropFiles(paths);
}

// A typed character: one UTF-16 unit; a character beyond U+FFFF arrives as
// two messages, joined here.
void typed(WPARAM wp) {
  char32_t c;
  if (takeUtf16(bridge.units, uint32_t(wp & 0xFFFF), c)) appChar(uint32_t(c));
}

// Mouse messages a WinTab pen makes (its driver moves the cursor, and the
// system marks what it makes of pen input) while WinTab reads that pen.
bool tabletMouse() {
  tabletDrain();
  constexpr LPARAM kPenSignatureMask = LPARAM(0xFFFFFF00), kPenSignature = LPARAM(0xFF515700);
  return tabletContact() || (tabletOwnsPen() && (GetMessageExtraInfo() & kPenSignatureMask) == kPenSignature);
}

// The session ends (log-off, shutdown, an update's restart): nobody answers
// questions now. The work goes to rescue copies and the settings are
// written while the system is told why it waits; a program the system
// restarts offers the copies.
void endSession(HWND w) {
  using BlockCreateFn = BOOL(WINAPI*)(HWND, LPCWSTR);
  using BlockDestroyFn = BOOL(WINAPI*)(HWND);
  static auto blockCreate = user32<BlockCreateFn>("ShutdownBlockReasonCreate");
  static auto blockDestroy = user32<BlockDestroyFn>("ShutdownBlockReasonDestroy");
  const bool changes = tarn::engine.dirty || std::any_of(tarn::sessions.tabs.begin(), tarn::sessions.tabs.end(),
                                                         [](const tarn::Workspace& t) { return t.Dirty; });
  if (blockCreate) blockCreate(w, widen(tr("Guardando copias de rescate")).c_str());
  appEndSession();
  if (changes) registerRestart(true);
  if (blockDestroy) blockDestroy(w);
}

}  // namespace

PenRecord clientPen(PenRecord r) {
  POINT origin{0, 0};
  if (hwnd) ClientToScreen(hwnd, &origin);
  r.x = toLogical(r.x - origin.x, bridge.scale);
  r.y = toLogical(r.y - origin.y, bridge.scale);
  return r;
}

void registerRestart(bool rescues) {
  // Restarted after an update or a restart of the system, not after a
  // crash or a hang.
  std::wstring args = rescues ? widen(kRescueArgument) : std::wstring();
  RegisterApplicationRestart(args.c_str(), RESTART_NO_CRASH | RESTART_NO_HANG);
}

PenRecord penRecord(UINT32 id, const POINTER_PEN_INFO& pi, double x, double y) {
  PenRecord r;
  r.id = int32_t(id);
  r.canceled = (pi.pointerInfo.pointerFlags & POINTER_FLAG_CANCELED) != 0;
  r.x = x, r.y = y;
  r.hasPressure = (pi.penMask & PEN_MASK_PRESSURE) != 0;
  r.pressure = double(pi.pressure) / 1024.0;
  r.tiltX = (pi.penMask & PEN_MASK_TILT_X) ? pi.tiltX : 0;
  r.tiltY = (pi.penMask & PEN_MASK_TILT_Y) ? pi.tiltY : 0;
  return r;
}

LRESULT CALLBACK proc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_DESTROY:
      tabletClose();
      RemovePropW(w, L"MicrosoftTabletPenServiceProperty");
      PostQuitMessage(0);
      return 0;
    case WM_SIZE:
      if (wp != SIZE_MINIMIZED) resized(LOWORD(lp), HIWORD(lp));
      else tabletFocus(false);
      return 0;
    case WM_ACTIVATE:
      // Minimised windows are activated too (the high word says so).
      tabletFocus(LOWORD(wp) != WA_INACTIVE && !HIWORD(wp));
      return DefWindowProcW(w, msg, wp, lp);
    case WM_DPICHANGED:
      dpiChanged(w, LOWORD(wp), *reinterpret_cast<const RECT*>(lp));
      return 0;
    case WM_PAINT:
      display(w);
      return 0;
    case WM_QUERYENDSESSION:
      // Also while a dialog or message box is open: its own loop delivers
      // this message, and the session ends whatever it asked.
      endSession(w);
      return TRUE;
    case WM_ENDSESSION:
      if (wp) endSession(w);  // nothing new when the query already copied this state
      return 0;
    case WM_CLOSE:
      // Never the default close: the questions decide, and a second request
      // while one is being asked (or a dialog is open) is ignored.
      if (!app.modal && appClose()) DestroyWindow(w);
      return 0;
    case WM_ERASEBKGND:
      return 1;  // every frame paints the whole client area
    case WM_GETMINMAXINFO: {
      auto* mm = reinterpret_cast<MINMAXINFO*>(lp);
      mm->ptMinTrackSize = {deviceSize(kMinWidth, bridge.scale), deviceSize(kMinHeight, bridge.scale)};
      return 0;
    }
    case WM_TIMER:
      if (wp == kTimerId && !app.modal && bridge.wholeOnly != app.wholeScale) wholeScaleChanged(w);
      if (wp == kTimerId && appTick()) InvalidateRect(w, nullptr, FALSE);
      return 0;
    case WM_DROPFILES:
      dropped(reinterpret_cast<HDROP>(wp));  // finished even while a dialog is open
      return 0;
  }
  if (tabletPacketMessage(msg)) {
    tabletDrain();  // while a dialog is open the pen path takes none of them
    return 0;
  }
  if (app.modal) return DefWindowProcW(w, msg, wp, lp);
  switch (msg) {
    case WM_KILLFOCUS:
    case WM_CAPTURECHANGED:
    case WM_POINTERCAPTURECHANGED:
      appLoseFocus();
      return 0;
    case WM_KEYDOWN:
      appKeyDown(int(wp));
      return 0;
    case WM_KEYUP:
      appKeyUp(int(wp));
      return 0;
    case WM_CHAR:
      typed(wp);
      return 0;
    case WM_LBUTTONDOWN:
      if (!tabletMouse()) mouseDown(mouseX(lp), mouseY(lp));
      return 0;
    case WM_MOUSEMOVE:
      if (!tabletMouse()) mouseMove(mouseX(lp), mouseY(lp));
      return 0;
    case WM_LBUTTONUP:
      if (!tabletMouse()) mouseUp(mouseX(lp), mouseY(lp));
      return 0;
    case WM_MOUSEWHEEL:
      wheel(GET_WHEEL_DELTA_WPARAM(wp));
      return 0;
    case WM_POINTERDOWN:
      return pen(PenEvent::down, wp) ? 0 : DefWindowProcW(w, msg, wp, lp);
    case WM_POINTERUPDATE:
      return pen(PenEvent::update, wp) ? 0 : DefWindowProcW(w, msg, wp, lp);
    case WM_POINTERUP:
      return pen(PenEvent::up, wp) ? 0 : DefWindowProcW(w, msg, wp, lp);
  }
  return DefWindowProcW(w, msg, wp, lp);
}

int createWindow(HINSTANCE instance) {
  WNDCLASSW wc{};
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = proc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, IDC_CROSS);
  wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
  wc.lpszClassName = kClassName;
  WNDCLASSW existing;
  if (!GetClassInfoW(instance, kClassName, &existing) && !RegisterClassW(&wc)) return 1;
  hwnd = CreateWindowExW(0, kClassName, kTitle, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, 0, kOuterWidth, kOuterHeight,
                         nullptr, nullptr, instance, nullptr);
  if (!hwnd) return 2;
  // Per-monitor aware (the manifest): the window is made at the scale of
  // the monitor it opens on.
  RECT r;
  GetWindowRect(hwnd, &r);
  bridge.scale = scaleFor(r, windowDpi(hwnd));
  if (bridge.scale != wholeScale(1))
    SetWindowPos(hwnd, nullptr, 0, 0, deviceSize(kOuterWidth, bridge.scale), deviceSize(kOuterHeight, bridge.scale),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // A pen held still on the canvas is a dot being drawn, not a right click:
  // no press-and-hold, tap feedback or flicks from the pen service.
  constexpr uintptr_t kPenPlain = 0x00000001 | 0x00000008 | 0x00000010 | 0x00010000;
  SetPropW(hwnd, L"MicrosoftTabletPenServiceProperty", reinterpret_cast<HANDLE>(kPenPlain));
  return 0;
}

}  // namespace tarn::win
