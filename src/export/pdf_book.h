#pragma once
// The PDF of the sketchbook: one page per book page, each a JPEG picture at
// one point per pixel.
#include "codec/bytes.h"
#include "codec/err.h"

namespace tarn {

inline constexpr const char* kJpegFailed = "No se pudo codificar la imagen JPEG";

// Appends the whole PDF to b (empty when called). Every page is activated in
// turn; the current page, its layers, history and view come back on every
// way out.
Err pdfBook(ByteVec& b);

}  // namespace tarn
