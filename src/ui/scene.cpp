// What lies on top of the interface now, for matching presses against the
// frame they meet.
#include "engine/engine_state.h"
#include "ui/new_project.h"
#include "ui/screen_state.h"
#include "ui/ui_state.h"

namespace tarn {

Scene currentScene() { return Scene{kit.popup, screen.menu, form.open, screen.intro, engine.replay}; }

}  // namespace tarn
