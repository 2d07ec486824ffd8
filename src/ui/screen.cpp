// The frame layout of the main screen.
#include "ui/kit.h"
#include "ui/screen.h"
#include "ui/screen_state.h"

namespace tarn {

void renderUI() {
  if (kit.sw < 1 || kit.sh < 1) return;
  beginLayout();
  rect(0, 0, kit.sw, kit.sh, desk);
}

}  // namespace tarn
