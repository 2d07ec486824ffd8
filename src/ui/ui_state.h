#pragma once
// The widget kit's module state, owned by the UI thread: the screen image the
// interface is drawn into, the hits registered by the current frame and the
// drag states that outlive one press.
#include <functional>
#include <string>
#include <vector>

#include "codec/image.h"
#include "engine/selection_state.h"

namespace tarn {

// A window position in pixels, origin at the top left of the client area.
struct Pt {
  int X = 0, Y = 0;
  bool operator==(const Pt&) const = default;
};

// What lies on top of the interface: the open popup or dialog, the open
// menu, the new-project form, the start screen, a running process replay.
// A hit belongs to the scene it was drawn in.
struct Scene {
  std::string popup;
  int menu = -1;
  bool form = false, intro = false, replay = false;
  bool operator==(const Scene&) const = default;
};

// The scene now (ui/scene.cpp).
Scene currentScene();

// One clickable area of the current frame. R is normalised (x0 <= x1,
// y0 <= y1) and half-open: p is inside when x0 <= p.X < x1, y0 <= p.Y < y1.
struct Hit {
  IRect R;
  std::function<void()> F;
  Scene S;  // the scene of the frame that drew it
};

inline bool inside(const IRect& r, Pt p) { return p.X >= r.x0 && p.X < r.x1 && p.Y >= r.y0 && p.Y < r.y1; }

struct UiKit {
  Image screen;             // the whole interface, (0,0)-(sw,sh)
  int sw = 0, sh = 0;       // client size, kept by the window host
  std::vector<Hit> hits;    // this frame's hits in drawing order (later = on top)

  std::function<void(int)> slide;  // drag function of the pressed slider, called with cursor x
  int drag = -1;            // index in the panel list of the panel moved by its title bar, -1 none
  Pt grab;                  // cursor minus the dragged panel's top-left corner at the press
  Pt cursor;                // last pointer position, set before every press, move and release
  double fineX = 0, fineY = 0;  // the same with the device's fraction, when the host gave one

  std::string popup;        // id of the open popup or dialog, empty when none
  std::string bindNext;     // command waiting for a hotkey capture, empty when none

  // The layout as it is laid out, for the checks that every text fits its
  // widget in every language: the modal layer being drawn (0 the main
  // screen, one more for each menu, popup or form drawn over it), and, when
  // set, a function told of every box (bevel, title bar) and of every button
  // whose text had to be cut.
  int layer = 0;
  // A slider also tells the room its label takes at its widest value.
  enum class Laid { box, cutButton, sliderLabel };
  std::function<void(Laid kind, const IRect& r)> laid;
};

extern UiKit kit;

// Back to the start-up state: no screen, no hits, no drag, no popup.
void resetKit();

// Start of a layout pass: (re)creates the screen when its size is not sw x sh
// (otherwise it is reused and overdrawn) and empties the hit list.
void beginLayout();

// A modal layer (menu, popup, dialog, form) starts over the frame: the hits
// below it are emptied.
void beginModal();

// A press at p: runs the last-registered hit containing p. Returns false when
// no hit contains p (the press then belongs to the canvas). A press meets the
// last painted frame; when what that frame showed on top has changed since
// (a popup or menu closed or opened, the form or start screen came or went),
// the hit's target is gone and the press does nothing.
bool pressHit(Pt p);

// Ends the drags (pointer release, loss of focus or capture).
void endDrags();

}  // namespace tarn
