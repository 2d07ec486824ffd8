#pragma once
// The four animation frames of the page as one looping GIF at full size:
// with the paper ("gif"), or without it, transparent ("clearGIF").
#include "codec/bytes.h"
#include "codec/err.h"

namespace tarn {

// Writes the GIF of the current page to out; engine.transparent chooses the
// transparent form.
Err saveGIF(ByteVec& out);

}  // namespace tarn
