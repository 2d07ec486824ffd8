#pragma once
// Pen tablets through WinTab, beside Windows Ink: wintab32.dll is loaded at
// run time when present, a context is opened on the main window, and its
// packet queue is drained into the pen path on every message-loop turn.
// The option "Tableta" (app.tablet) decides which path reads the pen.
// UI thread only.
#include <windows.h>

#include "ui/app.h"

namespace tarn::win {

// Follows the option: opens the context when WinTab is to be used and is
// not open yet, closes it when Windows Ink is chosen. A context that will
// not open leaves Windows Ink in use, with a status message. Cheap when
// nothing changed.
void tabletFollowOption(HWND w);

// One message-loop turn: the option followed, the queue drained.
void tabletTurn(HWND w);

// Hands every queued packet to the pen path, in order.
void tabletDrain();

// The window was activated (true) or deactivated or minimised (false): the
// context is enabled and put on top, or drained, suspended and put below.
void tabletFocus(bool active);

// True while the WinTab path reads the pen (a context open that has
// delivered packets): the system's pen pointer messages are then ignored.
bool tabletOwnsPen();
// True while the tip of a WinTab pen touches: the mouse messages a driver
// makes for it are ignored.
bool tabletContact();
// The context's packet message (WT_PACKET on its message base).
bool tabletPacketMessage(UINT msg);

// Closes the context and unloads the library (window destroyed).
void tabletClose();

// The state for tests: whether the library loaded and a context is open.
bool tabletLoaded();
bool tabletOpen();

}  // namespace tarn::win
