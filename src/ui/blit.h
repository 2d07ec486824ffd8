#pragma once
// The window's copy of the screen image: premultiplied RGBA pixels become the
// blue, green, red and unused bytes of a 32-bit device-independent bitmap
// (what Windows' StretchDIBits and a GDK/cairo RGB24 surface read). The
// colours are taken as they are, i.e. the screen composited over black.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "codec/image.h"

namespace tarn {

// Writes n pixels of src (R, G, B, A) to dst as B, G, R and a fourth byte
// that the bitmap ignores. src and dst must not overlap.
void rgbaToBgrx(const uint8_t* src, uint8_t* dst, size_t n);

// The whole image into out; out is reallocated only when its length differs.
void screenToBgrx(const Image& im, std::vector<uint8_t>& out);

// The image into a w × h bitmap at a whole-number scale, each pixel a
// scale × scale block (nearest neighbour); device pixels past the last block
// repeat the last column and row, those past a larger image are cut off. out
// is reallocated only when its length differs.
void screenToBgrxScaled(const Image& im, int scale, int w, int h, std::vector<uint8_t>& out);

}  // namespace tarn
