#pragma once
// The bucket: a scan-line flood fill over the current layer or the rendered
// page, with gap closing, growth, the selection as limit, and stripe, dot or
// texture patterns. A fill is recorded as a fill stroke (its runs) or, with a
// texture, as a raster stroke, so replay reproduces it exactly.
#include <string>
#include <vector>

#include "codec/err.h"
#include "codec/image.h"
#include "engine/model.h"

namespace tarn {

struct FillSettings {
  int tol = 30;            // largest difference of any one channel, 0..150 (shared with the wand)
  bool sampleAll = true;   // read the rendered page instead of the current layer
  int cutGap = 0;          // gap closing distance, 0..4 (0 = off)
  int expand = 0;          // growth of the filled region, 0..6
  int pattern = 0;         // 0 solid, 1 stripes, 2 dots, 3 texture
  ConstImageRef texture;   // none until one is loaded
};
extern FillSettings fillSettings;
void resetFill();

// The whole fill at (x, y) in the current layer's own pixels. Refuses, in
// this order and without a checkpoint: locked layer "Dibujo bloqueado",
// outside the layer "Fuera de la capa", hidden layer "Capa oculta", reading
// visible layers of a moved or scaled layer "Desmarca leer capas visibles",
// alpha lock "Desactiva Fijar alfa para rellenar".
void fill(int x, int y);

// The steps of a fill, for the tools that reuse them.
// The runs of the region of S (the current layer's own pixels) around
// (x, y), limited by the selection seen through the layer's placement.
std::vector<Run> floodRuns(const Image& S, int x, int y, int tol);
// Gap closing on S in place (nothing when cutGap is 0).
void gap(Image& S, int cutGap);
// Runs grown by n pixels in every direction, clipped to the w x h page.
std::vector<Run> growRuns(const std::vector<Run>& runs, int n, int64_t w, int64_t h);
// The sub-runs of the pixels that the stripe (1) or dot (2) pattern keeps.
std::vector<Run> patternRuns(const std::vector<Run>& runs, int pattern);
// Fills the runs from the texture as one raster stroke.
void textureFill(const std::vector<Run>& runs);

// Loads an image file as the bucket texture and selects the bucket.
Err setTexture(const std::string& path);

// "solid", "stripes", "dots": sets the pattern; true when the id was one of them.
bool fillCommand(const std::string& id);

}  // namespace tarn
