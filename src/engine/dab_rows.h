#pragma once
// Row kernels of the classic dab: the coverage of a row of single-pixel
// blocks, the texture coverage of each pixel and the two ways of writing
// them. Each gives exactly the bytes of the per-pixel formulas; SSE2 is the
// baseline and AVX2 is used where the processor has it.
#include <cstdint>

#include "codec/image.h"
#include "engine/model.h"

namespace tarn {

// Coverage of n single-pixel blocks of a row at squared vertical distance
// dy2 from a disc of radius r around column x, from column lo: f clamped to
// 0..1, with 0 where the block is skipped.
void rowCoverage(double x, double dy2, double r, bool hard, int lo, int n, double* f);

// The byte coverage m = trunc(255 h) of n pixels of row k from column lo
// (0 where the texture skips a pixel or f is 0); false for the few tools
// whose texture is drawn pixel by pixel. v is the dab's pressure.
bool textureRow(const Stroke& s, int k, int lo, int n, const double* f, double v, uint16_t* m);
// The keep factor b of an eraser's pixels from their coverage: 255 - m, and
// for tool 16 255 - m / 4 or 255 where its dry texture skips the pixel.
void eraserKeep(const Stroke& s, int k, int lo, int n, uint16_t* m);

// p' = (ink m + p (255 - m) + 127) / 255 on n pixels, ink alpha 255.
void inkRow(uint8_t* px, const uint16_t* m, int n, RGBA ink);
// p' = trunc(p b / 255) on n pixels.
void keepRow(uint8_t* px, const uint16_t* b, int n);

}  // namespace tarn
