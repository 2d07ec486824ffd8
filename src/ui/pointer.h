#pragma once
// The pointer handlers beyond the shared contract (studio.h declares down,
// move, up, selectTool and action).
#include "engine/model.h"

namespace tarn {

// The page point under the cursor, with pressure v.
P point(double v);
// Whether a press is held: a stroke, a pan, a slider or panel drag, a
// selection drag or the calibration pad. Hosts keep the mouse capture while
// it is true.
bool held();

}  // namespace tarn
