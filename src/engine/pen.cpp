#include "engine/pen.h"

#include <algorithm>
#include <cmath>

#include "engine/dab.h"
#include "engine/engine_state.h"
#include "engine/layer_cache.h"
#include "engine/noise.h"
#include "engine/replay.h"

namespace tarn {

namespace {

// Wobble of frame image f at path length dist: the roughness term is the same
// on every frame, the wiggle term differs per frame and animates the line.
double offset(const Stroke& s, int64_t k, int f, double dist) {
  int64_t kk = k + 971 * s.Seed;
  double rough = double(s.Rough) * 0.44 * wave(kk, 0.25 * dist);
  double wobble = double(s.Wiggle) * (0.8 * wave(kk + 1543 * f + 412, dist / 17) +
                                      0.2 * wave(kk + 1543 * f + 139, dist / 5));
  return wobble + rough;
}

// The stencil of a stroke whose Restrict was never decoded: the decoded image's
// alpha copied onto a W x H mask.
void decodeStencil(Stroke& s) {
  auto im = decode(s.Restrict);
  if (!im) return;
  s.stencil = alphaMask(*im, int(engine.doc.W), int(engine.doc.H));
}

// Walks the path from t.raw to p, handing every dab of the first `frames`
// frame images to dab(f, x, y, v) in drawing order.
template <class DabFn>
void walk(Pen& t, const Stroke& s, P p, int frames, DabFn&& dab) {
  p = withinReach(p, engine.doc.W, engine.doc.H);
  P a = t.begun ? t.raw : p;
  double d = std::hypot(p.X - a.X, p.Y - a.Y);
  int n = std::max(1, int(std::ceil(d / 1.7)));
  for (int i = 1; i <= n; i++) {
    double u = double(i) / n;
    t.dist += d / n;
    double v = a.V + (p.V - a.V) * u;
    if (s.Nib) {
      v = v * (1 - double(s.Nib->Velocity) / 100 * std::min(0.92, d / 40));
      if (t.begun && t.dist < t.step) continue;
      t.step = t.dist + std::max(0.6, double(s.Size * s.Nib->Spacing) / 100 * std::max(0.3, v));
    }
    for (int f = 0; f < frames; f++) {
      double x = a.X + (p.X - a.X) * u + offset(s, 0, f, t.dist);
      double y = a.Y + (p.Y - a.Y) * u + offset(s, 26377, f, t.dist);
      P b = t.begun ? t.prev[f] : P{x, y, v};
      double L = std::hypot(x - b.X, y - b.Y);
      double g = std::max(0.55, double(s.Size) * v * 0.18);
      double c = std::ceil(L / g);
      int m = (s.Nib || c < 2) ? 1 : int(c);
      for (int h = 1; h <= m; h++) {
        double w = double(h) / m;
        dab(f, b.X + w * (x - b.X), b.Y + w * (y - b.Y), b.V + w * (v - b.V));
      }
      t.prev[f] = P{x, y, v};
    }
    t.begun = true;
  }
  t.raw = p;
}

// Frame images in use for a pen stroke: frame 0 and those following it.
int framesInUse(const FrameSet& frames) {
  int n = 1;
  while (n < kFrames && frames[size_t(n)]) n++;
  return n;
}

}  // namespace

P withinReach(P p, int64_t w, int64_t h) {
  p.X = std::clamp(p.X, -kReach, double(w) + kReach);
  p.Y = std::clamp(p.Y, -kReach, double(h) + kReach);
  return p;
}

void add(Pen& t, Stroke& s, P p) {
  if (s.Layer < 0 || s.Layer >= kSlots) return;
  if (!t.begun && !s.stencil && !s.Restrict.empty()) decodeStencil(s);
  // The first dab of a path makes the frame images; none are made after it.
  if (!t.begun) {
    touchSlot(s.Layer);
    prepare(s);
  }
  FrameSet& frames = engine.layers[size_t(s.Layer)];
  walk(t, s, p, framesInUse(frames), [&](int f, double x, double y, double v) { dot(*frames[size_t(f)], s, x, y, v); });
}

void pathDabs(Pen& t, const Stroke& s, P p, int frames, std::vector<PathDab>& out) {
  walk(t, s, p, frames, [&](int f, double x, double y, double v) {
    PathDab d{x, y, v, f, 0, 0};
    dabRows(s, y, v, d.lo, d.hi);
    out.push_back(d);
  });
}

IRect pathArea(Pen t, const Stroke& s, const P* from, const P* to, int w) {
  int x0 = 1 << 30, y0 = 1 << 30, x1 = -(1 << 30), y1 = -(1 << 30);
  auto cover = [&](double x, double y, double v) {
    // A dab reaches as far across as it reaches up and down.
    int lo = 0, hi = 0, left = 0, right = 0;
    dabRows(s, y, v, lo, hi);
    dabRows(s, x, v, left, right);
    y0 = std::min(y0, lo), y1 = std::max(y1, hi + 1);
    x0 = std::min(x0, left), x1 = std::max(x1, right + 1);
  };
  for (const P* p = from; p != to; p++)
    walk(t, s, *p, 1, [&](int, double x, double y, double v) {
      if (s.Symmetric) cover(double(w) - x, y, v);
      cover(x, y, v);
    });
  return {x0, y0, x1, y1};
}

}  // namespace tarn
