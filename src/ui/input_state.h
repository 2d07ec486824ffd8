#pragma once
// The input module's state, owned by the UI thread: what the pointer holds
// between a press and its release, the keys held and the hotkey map.
#include <map>
#include <string>

#include "engine/engine_state.h"
#include "ui/ui_state.h"

namespace tarn {

struct InputState {
  bool pan = false;          // the view is being dragged
  bool space = false;        // the space bar is held
  Pt panFrom;                // cursor position at the last pan step
  bool calibrating = false;  // the pen calibration pad is pressed
  bool ctrl = false;         // Ctrl held, from the key messages (when the host has no key state)
  std::map<std::string, int> keys = defaultKeyMap();  // hotkey command -> letter 65..90, 0 unbound

  static std::map<std::string, int> defaultKeyMap();
};

extern InputState input;

// Back to the start-up state: nothing held, the default hotkeys.
void resetInput();

}  // namespace tarn
