#pragma once
// The window's copy of the screen image: premultiplied RGBA pixels become the
// blue, green, red and unused bytes of a 32-bit device-independent bitmap
// (what Windows' StretchDIBits and a GDK/cairo RGB24 surface read). The
// colours are taken as they are, i.e. the screen composited over black.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "codec/image.h"
#include "ui/scale.h"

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

// The image into a w × h bitmap at the view scale: plain blocks at a whole
// number; at a fraction the image drawn at s.draw (blocks) and reduced to
// s.num / s.den by averaging the area of the blocks under each device pixel
// (a box filter; a device pixel takes at most two columns and two rows of
// the image, with weights in 256ths). Device pixels past the image repeat
// its last column and row. out is reallocated only when its length differs.
void screenToBgrxAt(const Image& im, const ViewScale& s, int w, int h, std::vector<uint8_t>& out);
// The same into rows of `stride` bytes at dst (a window system's surface).
void screenToBgrxAt(const Image& im, const ViewScale& s, int w, int h, uint8_t* dst, size_t stride);

}  // namespace tarn
