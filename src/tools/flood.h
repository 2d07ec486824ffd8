#pragma once
// The colour test and the scan-line flood fill shared by the bucket and the
// magic wand. The test is made for the whole picture at once, so that the
// flood reads one byte a pixel and passes long stretches at once.
#include <cstdint>
#include <vector>

#include "codec/image.h"
#include "engine/model.h"

namespace tarn {

// out[i] = 1 for each pixel of S whose colour channels (and alpha, when
// withAlpha) each differ from c by at most tol, and, when sel is given, whose
// selection alpha is not 0 (0 outside sel's rectangle); 0 for the others.
// out holds S.w * S.h bytes.
void matchMap(const Image& S, RGBA c, int tol, bool withAlpha, const Mask* sel, uint8_t* out);

// The scan-line flood fill from (x, y) over a w x h map of 1 (fillable) and
// 0: every pixel filled becomes 2. Returns the runs in the order the fill
// makes them: a stack of seeds, last in first out; each popped seed still
// fillable is extended left, its run scanned to the right, and the first
// pixel of every fillable stretch above and below it pushed, from left to
// right, the one above before the one below at the same column.
std::vector<Run> floodMap(uint8_t* map, int w, int h, int x, int y);

}  // namespace tarn
