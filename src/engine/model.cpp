/*
 * Checks nib ranges, compares strokes, picks how a stroke is painted and derives a layer limit
 * from the canvas size. The functions read only their arguments.
 */
#include "engine/model.h"

#include <algorithm>

namespace tarn {

bool valid(const std::optional<Nib>& n) {
  if (!n) return true;
  auto in = [](int64_t v, int64_t lo, int64_t hi) { return v >= lo && v <= hi; };
  return n->Name.size() < 320 && in(n->Width, 1, 80) && in(n->Flow, 1, 100) && in(n->Grain, 0, 100) &&
         in(n->Spacing, 1, 200) && in(n->Rotation, -180, 180) && in(n->Flat, 1, 100) && in(n->Velocity, 0, 100) &&
         in(n->Tilt, 0, 100) && in(n->PressureWidth, 0, 100) && in(n->PressureFlow, 0, 100) &&
         in(n->Tooth, 0, 100) && in(n->Mid, 1, 99) && (n->Tip.empty() || n->Tip.size() == 4096);
}

// Written out by hand because a defaulted comparison would take in handDrawn and stencil; a new
// stored field must be added here too.
bool Stroke::operator==(const Stroke& o) const {
  return Nib == o.Nib && Lean == o.Lean && Symmetric == o.Symmetric && Restrict == o.Restrict &&
         Caption == o.Caption && Pt == o.Pt && Anchor == o.Anchor && Variants == o.Variants && Raster == o.Raster &&
         Brush == o.Brush && Lock == o.Lock && Runs == o.Runs && Ink == o.Ink && Layer == o.Layer &&
         Size == o.Size && Wiggle == o.Wiggle && Rough == o.Rough && Mode == o.Mode && Seed == o.Seed &&
         Erase == o.Erase && Points == o.Points;
}

// The order of the tests decides: a stroke with both a caption and points is text, and pen is what
// remains.
StrokeKind kindOf(const Stroke& s) {
  if (!s.Caption.empty()) return StrokeKind::text;
  if (s.Variants.size() == 3) return StrokeKind::frameSet;
  if (!s.Raster.empty()) return StrokeKind::raster;
  if (!s.Runs.empty()) return StrokeKind::fill;
  return StrokeKind::pen;
}

int maxLayers(int64_t w, int64_t h) {
  // For example, 1920 x 1080 gives an area of 33177600 and n = 24; a zero area takes 256 instead
  // of dividing.
  int64_t area = w * h * 16;
  int64_t n = area > 0 ? 805306368 / area : 256;
  return int(std::min<int64_t>(256, std::max<int64_t>(3, n)));
}

}  // namespace tarn
