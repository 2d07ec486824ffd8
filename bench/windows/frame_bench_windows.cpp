// Frame time of the window's paint (WM_PAINT: layout and drawing of the
// main screen, the copy into the 32-bit bitmap and StretchDIBits), run under
// Windows or Wine in a window of the default size, and of its parts.
//
//   tarn-framebench.exe [FRAMES] [--maximized]
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include "platform/windows/bridge_windows.h"
#include "ui/app.h"
#include "ui/blit.h"
#include "ui/new_project.h"
#include "ui/screen_state.h"
#include "ui/ui_state.h"

namespace {

double nowMs() {
  static LARGE_INTEGER freq = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f;
  }();
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return double(t.QuadPart) * 1000.0 / double(freq.QuadPart);
}

// Median and best of n runs of f, in milliseconds.
void measure(const char* what, int n, const std::function<void()>& f) {
  std::vector<double> ms;
  f();  // warm-up
  for (int i = 0; i < n; i++) {
    double t0 = nowMs();
    f();
    ms.push_back(nowMs() - t0);
  }
  std::sort(ms.begin(), ms.end());
  std::printf("%-34s median %7.2f ms   best %7.2f ms   (%d frames)\n", what, ms[ms.size() / 2], ms[0], n);
}

void pump() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

}  // namespace

int main(int argc, char** argv) {
  int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;
  bool maximized = argc > 2 && std::strcmp(argv[2], "--maximized") == 0;
  tarn::win::installHost();
  tarn::startApp();
  if (int code = tarn::win::createWindow(GetModuleHandleW(nullptr))) return code;
  HWND w = tarn::win::hwnd;
  ShowWindow(w, maximized ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL);
  UpdateWindow(w);
  pump();
  // The main screen, as after the new-project form.
  tarn::form.open = false;
  tarn::screen.intro = false;
  std::printf("client %d x %d\n", tarn::kit.sw, tarn::kit.sh);

  measure("display (WM_PAINT, whole frame)", frames,
          [&] { RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW); });
  measure("  layout and drawing (renderUI)", frames, [] { tarn::appPaint(); });
  // A mouse stroke across the page, one move per frame.
  int cx = tarn::kit.sw / 2, cy = tarn::kit.sh / 2, step = 0;
  SendMessageW(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(cx - 150, cy - 100));
  measure("display while drawing a stroke", frames, [&] {
    step++;
    int x = cx - 150 + (step * 7) % 300, y = cy - 100 + (step * 3) % 200;
    SendMessageW(w, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, y));
    RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  });
  SendMessageW(w, WM_LBUTTONUP, 0, MAKELPARAM(cx, cy));
  std::vector<uint8_t> bits;
  measure("  RGBA to BGRX", frames, [&] { tarn::screenToBgrx(tarn::kit.screen, bits); });
  HDC dc = GetDC(w);
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = tarn::kit.screen.w;
  bi.bmiHeader.biHeight = -tarn::kit.screen.h;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  measure("  StretchDIBits", frames, [&] {
    StretchDIBits(dc, 0, 0, bi.bmiHeader.biWidth, -bi.bmiHeader.biHeight, 0, 0, bi.bmiHeader.biWidth,
                  -bi.bmiHeader.biHeight, bits.data(), &bi, DIB_RGB_COLORS, SRCCOPY);
    GdiFlush();
  });
  ReleaseDC(w, dc);
  DestroyWindow(w);
  return 0;
}
