#pragma once
// The Win32 bridge: the one window, its procedure and the native services
// the platform-free program asks the host for. UI thread only.
#include <windows.h>

#include <string>

#include "ui/app.h"

namespace tarn::win {

inline constexpr const wchar_t* kClassName = L"TarnPaint04";
inline constexpr const wchar_t* kTitle = L"Tarn Paint  0.6    -    Quill Harbor";
inline constexpr const wchar_t* kCaption = L"Tarn Paint  /  Quill Harbor";
inline constexpr UINT_PTR kTimerId = 1;
// Outer size of the new window; the client size follows from it.
inline constexpr int kOuterWidth = 1160, kOuterHeight = 780;

extern HWND hwnd;

// The window procedure of "TarnPaint04".
LRESULT CALLBACK proc(HWND w, UINT msg, WPARAM wp, LPARAM lp);

// The pen record of the event layer from the system's pen data, the
// position already in logical client pixels: pressure / 1024 whatever the
// device's range, tilts only where the pen reports them.
PenRecord penRecord(UINT32 id, const POINTER_PEN_INFO& pi, double x, double y);

// A pen record whose position is in screen device pixels (the WinTab
// path), with the position in logical client pixels.
PenRecord clientPen(PenRecord r);

// Registers the program to be started again after an update or a restart
// of the system; with rescues, the restarted program offers the rescue
// copies (kRescueArgument).
void registerRestart(bool rescues);

// Shows kit.screen in the window now, without laying the interface out.
void presentNow();

// Fills tarn::host with the Win32 dialogs, clipboard, sound, capture, key
// state and the user's local application data folder.
void installHost();

// Registers the class and creates the window (not shown yet): 0 on
// success, else the process's exit code (1 class, 2 window).
int createWindow(HINSTANCE instance);

// Opens the first argument of a command line (GetCommandLineW: the program,
// then the file) once the window is up; no argument, nothing.
void openCommandLine(const wchar_t* commandLine);

}  // namespace tarn::win
