#pragma once
// The brush preview of the main panel.
#include "codec/image.h"

namespace tarn {

inline constexpr int kSampleW = 198, kSampleH = 41, kSampleX = 12, kSampleY = 588;

// The preview of the current tool, ink, size and nib as a 198 x 41 image.
Image samplePreview();
// Draws the preview over the screen image at its panel position.
void sample(Image& screen);

}  // namespace tarn
