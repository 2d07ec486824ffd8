#pragma once
// The pen path: turns samples into dabs on a slot's four frame images. The
// same routine serves live drawing and replay.
#include <array>
#include <vector>

#include "engine/model.h"
#include "engine/selection_state.h"

namespace tarn {

struct Pen {
  std::array<P, 4> prev{};  // last dab per frame image
  double dist = 0;          // raw path length so far
  P raw;                    // last raw sample
  bool begun = false;
  double step = 0;          // nib strokes: path length of the next dab
};

// Samples lie within this distance of the page: live capture keeps them
// within 100 pixels, and a carbon copy moves a layer's by 3 pixels, at most
// once per layer. The pen takes a sample further out as lying on this
// border, so a hostile file's far samples cost no more than near ones.
inline constexpr double kReach = 1024;
P withinReach(P p, int64_t w, int64_t h);

// Draws the path from t.raw to p into the frame images of slot s.Layer.
// The stroke is only read, except that its decoded stencil may be filled in.
void add(Pen& t, Stroke& s, P p);

// One dab of a pen path: its centre and pressure, the frame image it goes
// to and the rows it may change (dabRows).
struct PathDab {
  double x, y, v;
  int32_t frame, lo, hi;
};

// The dabs that add() would paint for the path from t.raw to p on the first
// `frames` frame images, in the same order per frame, appended to out.
void pathDabs(Pen& t, const Stroke& s, P p, int frames, std::vector<PathDab>& out);

// The area of frame image 0 of a w-wide page that add() of the samples
// [from, to) of s, from pen t, can change (a bound, unclipped; empty when
// nothing is drawn).
IRect pathArea(Pen t, const Stroke& s, const P* from, const P* to, int w);

}  // namespace tarn
