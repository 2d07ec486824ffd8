#pragma once
// The selection and its derived caches, shared by strokes (their stencil),
// fills, the layer masks and the page store. The editing operations on it
// live with the selection tools; the engine only resets and reads it.
#include <string>
#include <vector>

#include "codec/bytes.h"
#include "codec/image.h"

namespace tarn {

struct IRect {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // [x0, x1) x [y0, y1)
  bool operator==(const IRect&) const = default;
  int dx() const { return x1 - x0; }
  int dy() const { return y1 - y0; }
  bool emptyRect() const { return x1 <= x0 || y1 <= y0; }
};

struct SelectionState {
  MaskRef sel;                 // the selection mask over the canvas, or none
  Bytes selectedData;          // PNG of sel, made on first need
  MaskRef lastStencil;         // stroke stencil cache: last decoded Restrict
  Bytes lastRestrict;          // ... and the bytes it came from
  std::vector<std::pair<int, int>> outline;  // boundary pixels of sel
  IRect region;                // bounds of sel
  std::string pickMode;        // "", "rect", "free", "magic", "type"
  bool picking = false;
  std::vector<std::pair<double, double>> track;
};

}  // namespace tarn
