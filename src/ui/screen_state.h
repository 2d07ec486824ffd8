#pragma once
// The main screen's module state, owned by the UI thread: the view transform
// between window and page pixels, the view cache, the panels and the few
// flags the frame layout reads (hidden panels, open menu, start screen,
// animation loop, mascot).
#include <cstdint>
#include <vector>

#include "codec/image.h"
#include "engine/model.h"
#include "engine/selection_state.h"
#include "ui/studio.h"
#include "ui/ui_state.h"

namespace tarn {

// What the brush preview of the sample box is drawn from.
struct PreviewKey {
  int tool = -1, size = 0, mode = 0, rough = 0, wig = 0, frame = 0;
  bool erase = false, custom = false;
  RGBA ink;
  Nib nib;
  bool operator==(const PreviewKey&) const = default;
};

struct ScreenState {
  double rebuilding = -1;  // share done of a long rebuild, shown as a bar in the status line; -1 when none
  // View transform.
  double zoom = 0;        // 0 fits the page to the window, else the pixel scale
  double scale = 0;       // the scale of the current frame (0 before the first layout)
  int panX = 0, panY = 0; // page centre offset from its centred position, window pixels
  Pt origin;              // window position of the view image's top-left corner
  int rotation = 0;       // quarter turns
  int angle = 0;          // free rotation, degrees
  bool mirror = false;

  Image composite;        // the composited page, page size
  Image turned;           // the composite in view orientation, when the view is turned

  // View cache: the screen region the view covered, valid while nothing changed.
  Image cacheImg;
  IRect cacheRect;        // where cacheImg sits on the screen
  uint64_t cacheRev = 0;
  bool cacheValid = false;
  IRect lastRect;         // the view rectangle of the cached frame
  int lastFrame = -1;

  // Partial recomposition: whether the previous recomposition was partial,
  // for which animation frame, and the stroke it followed.
  bool partial = false;
  int patchFrame = 0;
  size_t partialStroke = 0;

  // The brush preview, redrawn only when what it shows changes.
  Image preview;
  PreviewKey previewKey;

  bool hide = false;      // panels and bottom boxes hidden
  int menu = -1;          // open menu, -1 none
  std::vector<Panel> panels;

  bool intro = false;     // the start screen is showing
  bool playing = true;    // the four-frame animation loop plays

  // Mascot.
  bool pet = false;
  bool noCat = false;
  int64_t lastInput = 0;  // wall-clock ms of the last key, press or stroke input
};

extern ScreenState screen;

// Back to the start-up state with the default panels for the current kit.sw.
void resetScreen();

}  // namespace tarn
