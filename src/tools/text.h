#pragma once
// Captions: text placed as a caption stroke on a layer of its own, and the
// last caption of a layer edited later. Each change takes one checkpoint and
// leaves the layer equal to a replay of its strokes.
#include <cstdint>
#include <string>

namespace tarn {

// Places text v with its anchor at canvas point (x, y) on a new layer above
// the current one, named `name`. Nothing happens for an empty text or when
// the page holds as many layers as it may.
void placeText(const std::string& v, double x, double y, const std::string& name);

// The index in the page's strokes of the last caption on the current layer;
// -1 when the layer has none.
int64_t lastCaption();

// Caption i takes text v with the current text size and ink; its layer is
// renamed `name`. An empty text changes nothing.
void editCaption(int64_t i, const std::string& v, const std::string& name);

}  // namespace tarn
