#include "project/capture.h"

#include <algorithm>
#include <cmath>

#include "codec/codec.h"
#include "engine/engine_state.h"
#include "engine/pen.h"
#include "engine/placement.h"
#include "engine/replay.h"
#include "project/history.h"

namespace tarn {

namespace {

// The selection limit in the current layer's own coordinates.
void attachSelection(Stroke& s) {
  auto& sel = engine.selection;
  if (!sel.sel) return;
  const Doc& d = engine.doc;
  s.stencil = layerSelection(d.Place[size_t(engine.layer)], sel.sel, d.W, d.H);
  // Getting the same mask back means the layer mapping left it as it was, so selectionData()
  // serves; a different mask is encoded here.
  s.Restrict = s.stencil == sel.sel ? selectionData() : Bytes(codec::encodeMaskPng(*s.stencil));
}

void attach(Stroke& s) {
  if (engine.customPen) {
    s.Nib = engine.nib;
    // The stroke owns a copy of the pen, with the current size and colour put in place of the
    // pen's own.
    s.Nib->Width = engine.size;
    s.Nib->Pigment = engine.colors[size_t(engine.ink)];
    s.Lean = int64_t(std::min(90.0, engine.tiltNow));
  }
  attachSelection(s);
  s.Symmetric = engine.axis;
}

void extendPatch(int x0, int y0, int x1, int y1, int grow) {
  // The box is grown on all sides and then merged into the patch, which only gets larger until the
  // next stroke begins.
  IRect r{std::min(x0, x1) - grow, std::min(y0, y1) - grow, std::max(x0, x1) + grow, std::max(y0, y1) + grow};
  IRect& p = engine.patch;
  if (!engine.patchValid) {
    p = r;
    engine.patchValid = true;
    return;
  }
  p = {std::min(p.x0, r.x0), std::min(p.y0, r.y0), std::max(p.x1, r.x1), std::max(p.y1, r.y1)};
}

}  // namespace

double pressureCurve(double v) {
  double q = engine.press ? v : 1.0;
  double m = engine.minP / 100.0;
  // With minP 20, sensitivity 50 and v 0.5 this gives 0.5^2 * 0.8 + 0.2 = 0.4. With pressure off,
  // q is 1 and so is the result.
  return std::pow(q, 100.0 / engine.sensitivity) * (1 - m) + m;
}

bool beginStroke(double x, double y, double v) {
  if (!inStack(engine.doc, engine.layer)) return false;
  engine.active = Pen{};
  engine.patchValid = false;
  engine.stroke = true;
  engine.dirty = true;
  changed();
  checkpoint();
  Stroke s;
  s.Ink = engine.tool == 12 ? RGBA{255, 255, 255, 255} : engine.colors[size_t(engine.ink)];
  s.Layer = engine.layer;
  s.Size = engine.size;
  s.Wiggle = engine.wig;
  s.Rough = engine.rough;
  s.Mode = engine.mode;
  s.Seed = int64_t(engine.doc.Strokes.size()) + 1;
  s.Erase = engine.erase;
  s.Brush = engine.tool;
  s.Lock = engine.lock && !engine.erase;
  if (engine.tool == 20 || engine.erase) s.Wiggle = s.Rough = 0;
  attach(s);
  s.handDrawn = true;
  engine.doc.Strokes.push_back(std::move(s));
  addSample(x, y, v);
  return true;
}

void addSample(double x, double y, double v) {
  if (!engine.stroke || engine.doc.Strokes.empty()) return;
  Doc& d = engine.doc;
  engine.pressure = int(std::floor(100 * v));
  double V = pressureCurve(v);
  double X, Y;
  coords(d.Place[size_t(engine.layer)], d.W, d.H, x, y, X, Y);
  X = std::clamp(X, -100.0, double(d.W) + 100);
  Y = std::clamp(Y, -100.0, double(d.H) + 100);
  Pen& t = engine.active;
  if (t.begun && engine.smooth > 0) {
    double k = engine.smooth / 100.0;
    // Fast moves are smoothed less: at smooth 50 and a distance of 16, k falls from 0.5 to 0.5 /
    // (16 * 0.0625 + 1) = 0.25.
    if (engine.adaptive) k = k / (0.0625 * std::hypot(X - t.raw.X, Y - t.raw.Y) + 1);
    X += (t.raw.X - X) * k;
    Y += (t.raw.Y - Y) * k;
  }
  P p{X, Y, V};
  if (t.begun && p == t.raw) return;
  // The stroke being drawn lies past every snapshot's length: it may grow in place.
  Stroke& s = d.Strokes.mutBack();
  // Brush 9 keeps just its first point and the latest one. The layer is rebuilt on every move
  // because what was drawn for the former end point has to go.
  if (s.Brush == 9 && !s.Points.empty()) {
    s.Points = Slice<P>({s.Points[0], p});
    rebuild(s.Layer);
    return;
  }
  s.Points.push_back(p);
  int grow = int(s.Size) + 44;
  if (t.begun) extendPatch(int(X), int(Y), int(t.raw.X), int(t.raw.Y), grow);
  else extendPatch(int(X), int(Y), int(X), int(Y), grow);
  add(t, s, p);
  engine.message = "Dibujando...";
}

void endStroke() {
  // The line tools' own release steps follow (tools/line_tools.h).
  engine.message = "Listo";
  // The stroke is already in the page, so ending it only stops further samples.
  engine.stroke = false;
}

}  // namespace tarn
