#pragma once
// The flattened PSD: one 8-bit RGB picture without layers or alpha.
#include "codec/bytes.h"
#include "codec/image.h"

namespace tarn {

// Appends the PSD of im (40 + 3 * w * h bytes) to b.
void psd(ByteVec& b, const Image& im);

}  // namespace tarn
