#pragma once
// Plain raster primitives on premultiplied RGBA: Porter-Duff "source" and
// "over", uniform or masked coverage, and scaling.
#include "codec/image.h"
#include "engine/selection_state.h"

namespace tarn {

void fill(Image& dst, RGBA c);
void fillRect(Image& dst, IRect r, RGBA c);
// Copies src onto dst at (dx, dy), replacing; clipped to dst.
void copyOnto(Image& dst, const Image& src, int dx, int dy);
// src over dst, same size, full coverage.
void over(Image& dst, const Image& src);
// src over dst through a uniform coverage 0..255.
void overCoverage(Image& dst, const Image& src, int coverage);
// Premultiplied colour c over the n pixels at d, pixel i at coverage cov[i]
// (the glyph blend of the interface text and of captions).
void overCoverageRow(uint8_t* d, const uint8_t* cov, int n, RGBA c);
// The same over a block of rows, dstride and cstride bytes apart.
void overCoverageRows(uint8_t* d, size_t dstride, const uint8_t* cov, size_t cstride, int n, int rows, RGBA c);
// src over dst within rectangle r only (same-size images).
void overRect(Image& dst, const Image& src, IRect r);
// Approximate bilinear scaling of src into rectangle r of dst, replacing.
void scaleInto(Image& dst, const Image& src, IRect r);
// Nearest-neighbour scaling of src into rectangle r of dst, replacing.
void scaleNearest(Image& dst, const Image& src, IRect r);

}  // namespace tarn
