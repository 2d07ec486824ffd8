#pragma once
// Pictures as new layers: an image file fitted into the page, or a picture
// of the page's own size, becomes a raster stroke on a layer of its own.
#include <string>

#include "codec/err.h"
#include "codec/image.h"

namespace tarn {

// The picture scaled into a page of w x h keeping its proportions
// (enlarged or reduced), centred, on transparency.
Image fitToPage(const Image& im, int w, int h);
// A new layer named `name` holding the page-sized picture; "No queda
// espacio para otra capa" when the page has no room for another layer.
Err pictureLayer(const Image& page, const std::string& name);
// Reads, decodes and fits an image file as a new layer "Recorte"; the read
// or decode error as it came.
Err photoLayer(const std::string& path);

}  // namespace tarn
