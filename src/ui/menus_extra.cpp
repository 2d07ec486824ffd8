// The menus' own commands: tool and print-effect choice, the view turns,
// the mascot, the process signature and the popups of the generic frame.
#include "ui/menus.h"
#include "ui/studio.h"

namespace tarn {

bool extra(const std::string& id) { return false; }

}  // namespace tarn
