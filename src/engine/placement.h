#pragma once
// How a layer's own W x H image is placed on the canvas: scaled about the
// canvas centre, then offset.
#include "codec/image.h"
#include "engine/model.h"
#include "engine/selection_state.h"

namespace tarn {

// The layer box on a w x h canvas.
IRect bounds(const Placement& p, int64_t w, int64_t h);
// The image placed on the canvas: im itself for the identity box, else a new
// w x h image (pure offset copy, or approximate bilinear scaling).
ConstImageRef apply(const Placement& p, const ConstImageRef& im, int64_t w, int64_t h);
// A canvas point in the layer's own coordinates.
void coords(const Placement& p, int64_t w, int64_t h, double x, double y, double& lx, double& ly);

}  // namespace tarn
