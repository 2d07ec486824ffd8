#pragma once
// One dab of a stroke onto one frame image: classic brushes and nib stamps.
#include "codec/image.h"
#include "engine/model.h"

namespace tarn {

// The rows [y0, y1) of an image that one call may change; the pixels inside
// come out exactly as without the limit, so bands of an image can be painted
// side by side.
struct RowBand {
  int y0 = 0, y1 = 1 << 30;
};

void dot(Image& img, const Stroke& s, double x, double y, double v, RowBand rows = {});
void stampNib(Image& img, const Stroke& s, double x, double y, double v, RowBand rows = {});
// Rows [lo, hi] that contain every pixel a dab of s centred at height y with
// pressure v can change (a bound, with a margin).
void dabRows(const Stroke& s, double y, double v, int& lo, int& hi);
double response(const Nib& n, double v);

struct Tool {
  const char* name;
  int width;
};
// The tool list with the default size of each tool.
extern const Tool tools[25];

}  // namespace tarn
