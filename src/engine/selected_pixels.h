#pragma once
// The pixels a selection covers, and the image with them taken out. Both
// work on page-sized images in canvas coordinates; without a selection the
// whole canvas counts as selected.
#include "codec/image.h"
#include "engine/selection_state.h"

namespace tarn {

// The pixels of m inside r (the selection's bounds, or the canvas), each
// scaled by the selection's alpha when sel is given: a new r-sized image.
Image selectionPixels(const Image& m, const Mask* sel, IRect r);
// A copy of m with every pixel that sel touches made transparent; without a
// selection everything is removed.
Image clearPart(const Image& m, const Mask* sel);

}  // namespace tarn
