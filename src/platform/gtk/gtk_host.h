#pragma once
// The GTK 3 host: one window whose drawing area shows kit.screen. Its files
// only translate GTK events into the shared event layer (ui/app.h) and give
// the native services of ui/host.h; everything the program decides is
// decided there.
#include <gtk/gtk.h>

#include <set>
#include <string>
#include <vector>

#include "platform/gtk/frame_gtk.h"
#include "ui/scale.h"

namespace tarn::linux_host {

inline constexpr const char* kWindowTitle = "Tarn Paint  0.6    -    Quill Harbor";
inline constexpr const char* kBoxCaption = "Tarn Paint  /  Quill Harbor";
inline constexpr const char* kAppId = "tarn-paint";  // desktop entry, icon and window class
inline constexpr int kOuterWidth = 1160, kOuterHeight = 780;

struct GtkHost {
  GtkWidget* window = nullptr;
  GtkWidget* area = nullptr;  // the drawing area: painting and pointer input
  FrameSurface frame;
  int w = 0, h = 0;           // the drawing area's size in GDK's units

  // Scale: GDK's own whole-number factor (device pixels per unit), the
  // desktop's text scaling, and the interface's scale in device pixels
  // (ui/scale.h) with the studio option it was chosen with.
  int gdkScale = 1;
  double textFactor = 1;
  ViewScale scale;
  bool wholeOnly = false;
  GSettings* desktop = nullptr;  // org.gnome.desktop.interface, where installed

  // Pointer: what holds the press (a pen, or the system pointer), and the pen ids.
  const void* held = nullptr;
  std::vector<GdkDevice*> pens;  // a pen's id is its index + 1
  double scroll = 0;             // smooth scrolling not yet turned into a step

  // Keyboard: the input method, its composition, and what is held.
  GtkIMContext* im = nullptr;
  bool preedit = false;          // the input method is composing
  bool filtering = false;        // inside the input method's key filter
  std::string committed;         // text committed during the filter
  std::set<int> keys;            // virtual keys held, from the key events
  GdkModifierType mods = GdkModifierType(0);  // modifiers as of the last event

  std::vector<std::string> dropped;  // dropped paths waiting for the idle handler
  std::string folder;                // where the last file was chosen; the next dialog starts there
};

extern GtkHost gtkHost;

// The window and its event handlers (window_gtk.cpp).
bool createWindow();
// The session manager's end of the session, SIGTERM and SIGHUP: rescue
// copies and settings, then the process ends (session_gtk.cpp).
void connectSession();
// Opens a file named on the command line once the window is up.
void openAtStart(const std::string& path);

// The interface's scale from GDK's factor, the desktop's text scaling and
// the monitor's work area, kept up to date as they change (scale_gtk.cpp).
void connectScale(GtkWidget* window, GtkWidget* area);
// Chooses the scale again; true when it changed (the caller then resizes).
bool updateScale();
// The client size in logical pixels, from the drawing area's size.
void sizeChanged();
// A position in the drawing area's units as logical pixels, fractions kept.
inline double logicalPos(double units) { return toLogical(units * gtkHost.gdkScale, gtkHost.scale); }

// Pointer, wheel, keyboard, input method and focus (input_gtk.cpp).
void connectInput(GtkWidget* window, GtkWidget* area);
// Whether a virtual key is held now (ui/host.h keyDown).
bool keyHeld(int vk);

// Dropped files (drop_gtk.cpp).
void connectDrops(GtkWidget* area);

// The clipboard in CF_DIBV5 bytes (clipboard_gtk.cpp).
void installClipboard();

// Message boxes, file and colour dialogs, the beep, key state and the cache
// directory (services_gtk.cpp).
void installServices();

}  // namespace tarn::linux_host
