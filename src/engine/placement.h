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
// The canvas selection sel seen in the layer's own coordinates: sel itself
// for the identity box, else a new w x h mask where each layer pixel takes
// the selection's alpha under it (0 outside the selection's bounds).
MaskRef layerSelection(const Placement& p, const MaskRef& sel, int64_t w, int64_t h);

}  // namespace tarn
