// Process entry of tarn.exe: the interface, the window, the 16 ms timer and
// the message loop, all on the process's main thread.
#include <windows.h>

#include <shellapi.h>

#include "platform/windows/bridge_windows.h"
#include "platform/windows/wintab_windows.h"
#include "ui/app.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  tarn::win::installHost();
  tarn::startApp();
  if (int code = tarn::win::createWindow(instance)) return code;
  HWND w = tarn::win::hwnd;
  DragAcceptFiles(w, TRUE);
  ShowWindow(w, SW_SHOWMAXIMIZED);
  UpdateWindow(w);
  tarn::win::openCommandLine(GetCommandLineW());
  tarn::win::registerRestart(false);  // the session's end asks for the copies to be offered
  SetTimer(w, tarn::win::kTimerId, tarn::kTickMs, nullptr);
  MSG msg;
  // TranslateMessage makes the character messages of key presses. Each
  // turn also empties the pen tablet's packet queue (when WinTab reads it).
  tarn::win::tabletTurn(w);
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
    if (IsWindow(w)) tarn::win::tabletTurn(w);
  }
  return int(msg.wParam);  // PostQuitMessage(0) after an accepted close
}
