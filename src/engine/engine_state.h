#pragma once
// The drawing engine's module state, owned by the UI thread.
#include <array>
#include <cstdint>
#include <string>

#include "engine/model.h"
#include "engine/pen.h"
#include "engine/selection_state.h"

namespace tarn {

using FrameSet = std::array<ImageRef, kFrames>;

struct EngineState {
  Doc doc;                                  // the current page
  int64_t layer = 2;                        // current layer slot
  std::array<FrameSet, kSlots> layers{};    // frame images per slot
  std::array<MaskRef, kSlots> masks{};      // decoded layer masks (cache of Doc.Mask)
  ConstImageRef base;                       // decoded base image
  int frame = 0;                            // animation frame shown, 0..3
  uint64_t revision = 0;                    // bumped by every visible change
  SelectionState selection;

  // Working palette and the current tool settings copied into new strokes.
  std::array<RGBA, 20> colors{};
  std::array<RGBA, 20> factory{};
  int ink = 0;
  int second = 18;                          // the secondary ink (start: white)
  int tool = 0;
  int size = 4;
  int wig = 0;
  int rough = 0;
  int mode = 0;
  bool erase = false;
  bool lock = false;
  bool axis = false;
  bool customPen = false;
  Nib nib;
  double tiltNow = 0;
  int textSize = 32;                        // pixel size of new and edited captions, 6..192
  std::array<int, 25> widths{};             // remembered size per tool

  // Pressure and stabiliser preferences.
  int sensitivity = 100;
  int minP = 12;
  bool press = true;
  int smooth = 0;
  bool adaptive = false;

  // Live stroke.
  Pen active;
  bool stroke = false;
  int pressure = 0;
  IRect patch;                 // canvas area changed since the last view update
  bool patchValid = false;

  // Render flags.
  bool transparent = false;
  bool replay = false;
  bool omitBase = false;
  bool lean = true;            // light mode: recomposite only the changed area during a stroke

  bool dirty = false;          // the project has unsaved changes
  std::string message;         // status line text (Spanish key)
};

extern EngineState engine;

// Puts the engine back to its start-up state (factory palette, tool defaults,
// a fresh 1080 x 1350 page). Used at start-up and by tests.
void resetEngine();

// Bumps the revision counter: the canvas shows something new.
inline void changed() { engine.revision++; }

// Clears the selection and its caches and drops the decoded layer masks.
void resetSelection();

// The PNG of the selection mask, encoded once per selection; empty when
// nothing is selected.
Bytes selectionData();

// Makes a new blank page of w x h in engine.doc.
void start(int64_t w, int64_t h);

// The layer limit for the current page.
int maxLayers();

// Whether slot is one of the page's layers, Order[0..Count).
bool inStack(const Doc& d, int64_t slot);
// Makes slot the current layer when it is one of the page's layers; any
// other slot is refused (false) and the current layer stays.
bool selectLayer(int64_t slot);

// Today's local date as dd/mm/yyyy.
std::string today();

}  // namespace tarn
