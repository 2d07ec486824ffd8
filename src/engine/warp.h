#pragma once
// The transform of the selected pixels (offset, stretch, spin, mirror and a
// centre bend) and the transform popup's parameters, which the compositor
// also reads for its live preview of the current layer.
#include "codec/image.h"
#include "engine/selection_state.h"

namespace tarn {

struct WarpParams {
  int warpX = 0, warpY = 0;            // offset in pixels
  int stretchX = 100, stretchY = 100;  // percent, 5..300
  int spin = 0;                        // degrees
  int bendX = 0, bendY = 0;            // centre bend in pixels
  bool flipX = false, flipY = false;   // mirror
};

struct WarpState {
  WarpParams params;
  bool preview = false;  // while the canvas view is composed with the transform popup open
  ImageRef scratch;      // the preview's image, drawn into again on every frame
};
extern WarpState warping;
void resetWarp();

// The selected pixels of m (within r, the selection's bounds or the canvas)
// taken out and drawn back transformed, by inverse mapping with nearest
// pixel sampling; the pixels outside the selection stay.
Image warp(const Image& m, const WarpParams& p, const Mask* sel, IRect r);
// The same into out, an image of m's size, every pixel of which is written.
void warpInto(const Image& m, const WarpParams& p, const Mask* sel, IRect r, Image& out);

}  // namespace tarn
