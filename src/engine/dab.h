#pragma once
// One dab of a stroke onto one frame image: classic brushes and nib stamps.
#include "codec/image.h"
#include "engine/model.h"

namespace tarn {

void dot(Image& img, const Stroke& s, double x, double y, double v);
void stampNib(Image& img, const Stroke& s, double x, double y, double v);
double response(const Nib& n, double v);

struct Tool {
  const char* name;
  int width;
};
// The tool list with the default size of each tool.
extern const Tool tools[25];

}  // namespace tarn
