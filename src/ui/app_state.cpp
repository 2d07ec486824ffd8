// The host layer's module state.
#include "ui/app.h"

namespace tarn {

AppState app;

void resetApp() { app = AppState{}; }

}  // namespace tarn
