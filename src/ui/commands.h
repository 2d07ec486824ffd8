#pragma once
// The command chain beyond the shared contract (studio.h declares action
// and run6): the zoom steps, the start of the process replay, and the
// studio dialogs this module draws.
#include <string>

namespace tarn {

// "straight": the view unturned and unmirrored, then fitted.
void straightenView();
// "plus" (f = 1.25) and "minus" (f = 0.8): the zoom steps about the view centre.
void zoomBy(double f);
// "play": starts the process replay with the live layer images put aside
// ("Dibuja primero" on a page without strokes).
void startReplay();

// Draws the studio dialog named by kit.popup when it is one of this
// module's ("hotkeys", "manual", "fx2nd", "film"); false for any other popup.
bool studioDialog();

}  // namespace tarn
