#pragma once
// The platform-free half of every window host: start-up, the 16 ms tick,
// painting, size, closing, focus loss, and the mouse, pen and wheel paths.
// A host (Win32, GTK, the scripted headless one) turns its own events into
// these calls and copies kit.screen to its window after appPaint.
#include <cstdint>

namespace tarn {

// The client size until the first size event, and the smallest window.
inline constexpr int kStartWidth = 1180, kStartHeight = 790;
// The largest side of the screen image: what a screen can be. A larger
// client area shows the interface in its top left part.
inline constexpr int kMaxScreenSide = 16384;
inline constexpr int kMinWidth = 790, kMinHeight = 630;
inline constexpr int kTickMs = 16;

struct AppState {
  bool redraw = true;     // a repaint is wanted; the tick turns it into one paint
  bool modal = false;     // a native dialog or message box is open, or the window is closing
  // Wall-clock times in milliseconds (engine/clock.h).
  int64_t clock = 0;      // last once-per-second step
  int64_t launched = 0;   // when the start screen was shown
  int64_t last = 0;       // last replay step or animation frame
  int ticks = 0;          // animation frames shown so far
  int32_t pointer = 0;    // id of the pen that is pressed, 0 when none
  // Studio options read by this layer.
  bool sound = false;     // system sounds after a save
  bool flipPages = true;  // animate page turns
};

extern AppState app;
void resetApp();

// Start-up without the window: the interface, the new-project form behind
// the start screen, and the platform hook.
void startApp();
// Shows the start screen (again) and restarts its timer.
void showIntro();

// The window's client size changed (not called for minimising); each side is
// taken up to kMaxScreenSide.
void appSize(int w, int h);
// One 16 ms timer tick. True when the host should repaint the window now.
bool appTick();
// Lays out and draws one frame into kit.screen.
void appPaint();
// The user asks to close the window: the close questions. True when the
// window may be destroyed (settings are written by then).
bool appClose();
// Focus or mouse capture lost: any held press ends as a release.
void appLoseFocus();

// Keyboard, with Windows virtual-key codes, and typed characters.
void appKeyDown(int vk);
void appKeyUp(int vk);
void appChar(uint32_t codepoint);

// Mouse path: logical client pixels (ui/scale.h), pressure 1. A fraction is
// the device's precision beyond the logical pixel: hits take the whole
// pixel, strokes the exact point.
void mouseDown(double x, double y);
void mouseMove(double x, double y);
void mouseUp(double x, double y);

// Pen path. A host fills one record per pointer message; `pen` is false for
// a pointer that is not a pen (touch, mouse), which the host must then hand
// to the system so that it produces mouse messages.
enum class PenEvent { down, update, up };
struct PenRecord {
  int32_t id = 0;            // pointer id
  bool pen = true;           // the system gave pen data for this pointer
  bool canceled = false;     // the contact was cancelled
  double x = 0, y = 0;       // logical client pixels, with the device's fraction
  bool hasPressure = false;  // the pressure field is valid
  double pressure = 0;       // device pressure scaled to 0..1 (Win32: / 1024)
  double tiltX = 0, tiltY = 0;  // degrees from the vertical, -90..90
};
// Returns false when the record is not from a pen (left to the system).
bool penInput(PenEvent e, const PenRecord& r);

// Mouse wheel: the signed delta of one message.
void wheel(int delta);

}  // namespace tarn
