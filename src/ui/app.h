#pragma once
// The platform-free half of every window host: start-up, the 16 ms tick,
// painting, size, closing, focus loss, and the mouse, pen and wheel paths.
// A host (Win32, GTK, the scripted headless one) turns its own events into
// these calls and copies kit.screen to its window after appPaint.
#include <cstdint>
#include <string>
#include <vector>

namespace tarn {

// The client size until the first size event, and the smallest window.
inline constexpr int kStartWidth = 1180, kStartHeight = 790;
// The largest side of the screen image: what a screen can be. A larger
// client area shows the interface in its top left part.
inline constexpr int kMaxScreenSide = 16384;
inline constexpr int kMinWidth = 790, kMinHeight = 630;
inline constexpr int kTickMs = 16;

// The tool in use before a stroke of the pen's eraser end took the eraser.
struct EraserEnd {
  bool active = false;
  int tool = 0, size = 0;
  bool customPen = false, erase = false;
  std::string pickMode;
};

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
  int tablet = 0;         // which path reads a pen tablet (ui/tablet.h TabletChoice)
  EraserEnd eraserEnd;    // set while an eraser-end stroke is drawn
  bool wholeScale = false;  // whole-number interface scales only: 1x at 125 % and 150 % (ui/scale.h)
  // The session's end: a mark of the work it copied (none yet), and
  // whether every copy was written.
  std::vector<int64_t> sessionSaved;
  bool sessionOk = true;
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
// The session ends (log-off, shutdown, an update's restart, a terminating
// signal) and nobody is there to answer a question: every project with
// unsaved changes gets a rescue copy, waiting for the writer, and the
// settings are written. Asks nothing; the host ends the process after it.
// True when every copy was written.
bool appEndSession();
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
  bool eraser = false;       // the pen's eraser end: the eraser draws this stroke
};
// Returns false when the record is not from a pen (left to the system).
// A press of the eraser end draws with the eraser; the tool in use before
// comes back when that stroke ends (release, cancel or focus loss).
bool penInput(PenEvent e, const PenRecord& r);
// The stroke of an eraser end ended without a pen message: the tool in
// use before it comes back (nothing when no such stroke was drawn).
void penEraserReleased();

// Mouse wheel: the signed delta of one message.
void wheel(int delta);

}  // namespace tarn
