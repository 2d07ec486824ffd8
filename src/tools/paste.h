#pragma once
// Pixels rather than strokes: copying the selected pixels, clearing and
// transforming them, pasting an image as a new layer, and making a layer's
// content exactly a given set of frame images (one raster stroke).
#include <array>
#include <string>

#include "codec/image.h"
#include "engine/model.h"
#include "engine/selection_state.h"

namespace tarn {

// The selection's bounds, or the whole canvas without a selection.
IRect selectedArea();
// The selected pixels of the current layer as shown for the current frame
// (merged false), or of the rendered page (merged true); none when the
// layer has no image.
ImageRef copySelection(bool merged);

// "remove" (clear the selected pixels) or "warp" (transform them with the
// transform popup's parameters) on the current layer: one checkpoint, one
// raster stroke, and the selection is used up. Nothing on a locked layer or
// one without ink; returns whether the layer changed.
bool alter(const std::string& mode);
// True when the transform can work on the current layer: it has ink and is
// not locked.
bool canWarp();

// Makes the slot's content exactly these frames (frame 0 none: empty): its
// strokes become one raster stroke, its images the frames, its placement
// the identity.
void replaceLayer(int64_t slot, std::array<ImageRef, kFrames> frames);

// Adds the image as a new layer named title, shrunk to fit the canvas (never
// enlarged) and centred, and clears the selection. False when the layer
// limit refused the new layer.
bool paste(const Image& m, const std::string& title);

// The box of an mw x mh picture scaled to fit the page, keeping its
// proportions, and centred; enlarge false never scales it up. The scale is
// the exact ratio, so the side that limits it fills the page exactly.
IRect fitBox(int64_t mw, int64_t mh, bool enlarge);
// A new page-sized image holding m scaled into box r.
ImageRef onPage(const Image& m, IRect r);
// Adds a layer holding the page-sized image im as one raster stroke, named
// title. False when the layer limit refused it.
bool addRasterLayer(ImageRef im, const std::string& title);

}  // namespace tarn
