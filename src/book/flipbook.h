#pragma once
// The flipbook: the pages of the book as the frames of an animated GIF.
#include "codec/bytes.h"
#include "codec/err.h"

namespace tarn {

inline constexpr size_t kFlipMaxPages = 120;
inline constexpr int kFlipMaxSide = 720;
inline constexpr const char* kFlipNoMemory = "Memoria insuficiente";

// Appends the GIF to out: one frame per page in book order, each the page
// at animation frame 0 scaled to the size of the page current at the start
// (at most 720 pixels on its longer side), dithered onto the Plan 9
// palette, shown for the page's own delay. The project is left as it was.
Err flip(ByteVec& out);

}  // namespace tarn
