#pragma once
// Image files as layers: a picture is decoded within the image limits,
// fitted into the page keeping its proportions, and added as a new layer
// holding one raster stroke.
#include <string>

#include "codec/err.h"

namespace tarn {

// Reads, decodes and adds the image as a new layer "Recorte" fitted into the
// page (enlarged or reduced, centred). Read and decode errors come back as
// they are; a page at its layer limit gives "No queda espacio para otra
// capa", and nothing changes.
Err photoLayer(const std::string& path);

}  // namespace tarn
