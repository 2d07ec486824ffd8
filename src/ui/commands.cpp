// The command chain: every id offered to the handlers in their fixed order.
#include "engine/engine_state.h"
#include "ui/studio.h"

namespace tarn {

void action(const std::string& id) {
  if (engine.stroke || engine.replay) return;
  changed();
  if (run6(id)) return;
  if (windowsAction) windowsAction(id);
}

bool run6(const std::string& id) { return false; }

}  // namespace tarn
