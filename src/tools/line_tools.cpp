#include "tools/line_tools.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "engine/compose.h"
#include "engine/engine_state.h"
#include "engine/replay.h"
#include "project/history.h"
#include "tools/layers.h"

namespace tarn {

namespace {

Doc& doc() { return engine.doc; }

// A stroke the line tools see: on the current layer and not an eraser.
bool editable(const Stroke& s) { return s.Layer == engine.layer && !s.Erase; }

// The projection of p onto segment a->b: the clamped parameter and the distance.
struct Projection {
  // project gives g within one segment, 0 at a and 1 at b; nearest reuses the type with g as a
  // parameter along the whole stroke.
  double g = 0, dist = 0;
};
Projection project(const P& p, const P& a, const P& b) {
  const double dx = b.X - a.X, dy = b.Y - a.Y;
  // The floor on the squared length keeps a zero-length segment from dividing by zero: g becomes 0
  // and the distance is the one to a.
  double g = ((p.X - a.X) * dx + (p.Y - a.Y) * dy) / std::max(dx * dx + dy * dy, 1e-5);
  g = std::clamp(g, 0.0, 1.0);
  return {g, std::hypot(p.X - (a.X + g * dx), p.Y - (a.Y + g * dy))};
}

// The stroke and parameter under layer point p: the last editable stroke
// with a segment closer than half the sum of its size and the brush size.
struct StrokeHit {
  size_t j = 0;
  double v = 0;
};
std::optional<StrokeHit> hitStroke(const P& p) {
  const Slice<Stroke>& list = doc().Strokes;
  // Walks from the newest stroke back, so where lines overlap the one drawn last is taken.
  for (size_t j = list.size(); j-- > 0;) {
    const Stroke& s = list[j];
    if (!editable(s)) continue;
    const double reach = double(s.Size + engine.size) / 2;
    for (size_t i = 0; i < s.Points.size(); i++) {
      // The first pass pairs point 0 with itself, so a stroke of a single point can be hit too.
      const size_t a = i == 0 ? 0 : i - 1;
      const Projection q = project(p, s.Points[a], s.Points[i]);
      if (q.dist < reach) return StrokeHit{j, double(a) + q.g};
    }
  }
  return std::nullopt;
}

// Whether the current layer holds a line the tools could take.
bool layerHasLines() {
  for (const Stroke& s : doc().Strokes)
    if (editable(s) && !s.Points.empty()) return true;
  return false;
}

// The point at parameter v of a stroke of n points.
P at(const Slice<P>& pts, double v) {
  const size_t n = pts.size();
  // For v = 2.25 this blends a quarter of the way from point 2 to point 3. At v = n - 1 both
  // indexes clamp to the last point, so nothing past the end is read. Needs at least one point and
  // v not negative.
  const size_t i = std::min(size_t(std::floor(v)), n - 1);
  const P& a = pts[i];
  const P& b = pts[std::min(i + 1, n - 1)];
  const double f = v - std::floor(v);
  return {a.X + (b.X - a.X) * f, a.Y + (b.Y - a.Y) * f, a.V + (b.V - a.V) * f};
}

// The stroke list with stroke j replaced by the given strokes.
Slice<Stroke> replaced(const Slice<Stroke>& list, size_t j, const std::vector<Stroke>& by) {
  // An empty replacement list removes stroke j. Several replacements take its place in order, so
  // the strokes before and after keep their stacking.
  Slice<Stroke> out = Slice<Stroke>::emptyList();
  out.reserve(list.size() + by.size());
  for (size_t i = 0; i < list.size(); i++) {
    if (i != j) out.push_back(list[i]);
    else
      for (const Stroke& s : by) out.push_back(s);
  }
  return out;
}

void rebuildStack() {
  const Doc& d = doc();
  for (int64_t i = 0; i < d.Count && i < kSlots; i++) rebuild(d.Order[size_t(i)]);
}

// ---- Crossings

struct Box {
  double x0, y0, x1, y1;
};

// The segment's box, grown by a hair so that pairs meeting at their very
// ends, where rounding decides, are tested.
Box box(const P& a, const P& b) {
  constexpr double e = 1e-6;
  return {std::min(a.X, b.X) - e, std::min(a.Y, b.Y) - e, std::max(a.X, b.X) + e, std::max(a.Y, b.Y) + e};
}
bool meet(const Box& p, const Box& q) { return p.x0 <= q.x1 && q.x0 <= p.x1 && p.y0 <= q.y1 && q.y0 <= p.y1; }

// The segments of a stroke filed by the cells of a grid over its box, each
// segment in every cell its box covers.
struct SegmentGrid {
  Box all{};
  int n = 1;                   // cells per side
  double cw = 1, ch = 1;       // cell size
  std::vector<uint32_t> start; // cell c holds entries start[c] .. start[c + 1] - 1
  std::vector<uint32_t> seg;

  int cellX(double x) const { return cell((x - all.x0) / cw); }
  int cellY(double y) const { return cell((y - all.y0) / ch); }
  // Clamped before the conversion, which far-off or undefined values would overflow.
  int cell(double c) const { return c >= 1 ? int(std::min(c, double(n - 1))) : 0; }

  // Needs at least two points; ix checks this before building a grid.
  SegmentGrid(const Slice<P>& t) {
    const size_t m = t.size() - 1;
    all = box(t[0], t[1]);
    for (size_t j = 1; j <= m; j++) {
      const Box b = box(t[j - 1], t[j]);
      all = {std::min(all.x0, b.x0), std::min(all.y0, b.y0), std::max(all.x1, b.x1), std::max(all.y1, b.y1)};
    }
    // About one segment a cell; coarser while long segments would be filed
    // in too many cells.
    for (n = std::clamp(int(std::sqrt(double(m))), 1, 2048);; n = std::max(1, n / 2)) {
      // The minimum cell size keeps the divisions in cellX and cellY well behaved when the stroke
      // is almost flat in one direction.
      cw = std::max((all.x1 - all.x0) / n, 1e-3);
      ch = std::max((all.y1 - all.y0) / n, 1e-3);
      size_t entries = 0;
      for (size_t j = 1; j <= m; j++) {
        const Box b = box(t[j - 1], t[j]);
        entries += size_t(cellX(b.x1) - cellX(b.x0) + 1) * size_t(cellY(b.y1) - cellY(b.y0) + 1);
      }
      if (n == 1 || entries <= 8 * m + size_t(n) * size_t(n)) break;
    }
    // Counting sort in two passes. Counts go one place to the right, so the running sum turns them
    // into start positions: cells holding 2, 0 and 3 entries give 0, 2, 2, 5.
    start.assign(size_t(n) * size_t(n) + 1, 0);
    forCells(t, [&](size_t c, uint32_t) { start[c + 1]++; });
    for (size_t c = 1; c < start.size(); c++) start[c] += start[c - 1];
    seg.resize(start.back());
    // A separate write position for each cell, because start must keep the beginnings that ix
    // reads later.
    std::vector<uint32_t> fill(start.begin(), start.end() - 1);
    forCells(t, [&](size_t c, uint32_t j) { seg[fill[c]++] = j; });
  }

  template <class F>
  void forCells(const Slice<P>& t, F&& f) const {
    // Segments are named by their end point: segment j runs from t[j - 1] to t[j], so 0 is never a
    // segment number.
    for (size_t j = 1; j < t.size(); j++) {
      const Box b = box(t[j - 1], t[j]);
      for (int y = cellY(b.y0); y <= cellY(b.y1); y++)
        for (int x = cellX(b.x0); x <= cellX(b.x1); x++) f(size_t(y) * size_t(n) + size_t(x), uint32_t(j));
    }
  }
};

}  // namespace

std::optional<double> crossing(const P& a, const P& b, const P& c, const P& d) {
  const double det = (d.Y - c.Y) * (b.X - a.X) - (d.X - c.X) * (b.Y - a.Y);
  // Parallel segments have no single meeting point, so overlapping lines on the same course give
  // none; so do segments of zero length.
  if (std::abs(det) < 1e-9) return std::nullopt;
  // t runs along a->b and u along c->d, and both must lie in 0 to 1. For (0,0)->(10,0) and
  // (4,-2)->(4,2), det is 40, t is 16 / 40 = 0.4 and u is 0.5, so 0.4 is returned.
  const double t = ((d.Y - c.Y) * (c.X - a.X) - (d.X - c.X) * (c.Y - a.Y)) / det;
  const double u = ((c.X - a.X) * (b.Y - a.Y) - (c.Y - a.Y) * (b.X - a.X)) / det;
  if (t >= 0 && t <= 1 && u >= 0 && u <= 1) return t;
  return std::nullopt;
}

std::vector<double> ix(const Slice<P>& s, const Slice<P>& t) {
  std::vector<double> out;
  if (s.size() < 2 || t.size() < 2) return out;
  const SegmentGrid grid(t);
  // Segment numbers start at 1, so the initial 0 means not tested yet. Without this, two segments
  // sharing several cells would report their crossing several times.
  std::vector<uint32_t> seen(t.size(), 0);  // the last segment of s that tested each segment of t
  std::vector<std::pair<uint32_t, double>> row;
  for (size_t i = 1; i < s.size(); i++) {
    const Box b = box(s[i - 1], s[i]);
    if (!meet(b, grid.all)) continue;
    row.clear();
    for (int y = grid.cellY(b.y0); y <= grid.cellY(b.y1); y++)
      for (int x = grid.cellX(b.x0); x <= grid.cellX(b.x1); x++) {
        const size_t c = size_t(y) * size_t(grid.n) + size_t(x);
        for (uint32_t k = grid.start[c]; k < grid.start[c + 1]; k++) {
          const uint32_t j = grid.seg[k];
          if (seen[j] == i) continue;
          seen[j] = uint32_t(i);
          if (!meet(b, box(t[j - 1], t[j]))) continue;
          if (auto f = crossing(s[i - 1], s[i], t[j - 1], t[j])) row.emplace_back(j, double(i - 1) + *f);
        }
      }
    // The cells deliver segments in grid order; sorting by j restores t's order. Each j occurs at
    // most once in a row, so there are no ties to settle.
    std::sort(row.begin(), row.end(), [](const auto& p, const auto& q) { return p.first < q.first; });
    for (const auto& r : row) out.push_back(r.second);
  }
  return out;
}

bool special(double x, double y) {
  const int t = engine.tool;
  if (t != 19 && t != 21 && t != 22 && t != 24) return false;
  if (t == 21) {
    const Doc& d = doc();
    // Written as a negated test so that undefined coordinates are turned away as well, before the
    // conversion to int.
    if (!(x >= 0 && y >= 0 && x < double(d.W) && y < double(d.H))) return true;
    // The colour is picked from the composed page, not from one layer, so the ink replaced is the
    // one visible at that pixel.
    Image page(int(d.W), int(d.H));
    render(page, engine.frame);
    replaceInk(page.get(int(x), int(y)));
    return true;
  }
  if (!layerHasLines()) {
    engine.message = "Elige una capa visible con tinta";
    return true;
  }
  const auto hit = hitStroke({x, y, 0});
  if (!hit) return true;
  if (t == 19) eraseStroke(hit->j);
  else if (t == 22) trim(hit->j, hit->v);
  else connected(hit->j);
  return true;
}

void eraseStroke(size_t j) {
  Doc& d = doc();
  // Read before the list is replaced, since afterwards index j no longer names this stroke.
  const int64_t l = d.Strokes[j].Layer;
  checkpoint();
  d.Strokes = replaced(d.Strokes, j, {});
  rebuild(l);
  engine.dirty = true;
  changed();
}

std::optional<std::vector<Stroke>> trimmed(size_t j, double v) {
  const Doc& d = doc();
  const Stroke& s = d.Strokes[j];
  const size_t n = s.Points.size();
  // lo and hi close in on v from the stroke's two ends. With 5 points, v = 2.4 and crossings at
  // 1.5 and 3.2, they end at 1.5 and 3.2 and the part between them is dropped.
  double lo = 0, hi = double(n) - 1;
  for (size_t k = 0; k < d.Strokes.size(); k++) {
    // Only other editable strokes cut the line; where it crosses itself does not count.
    if (k == j || !editable(d.Strokes[k])) continue;
    for (double f : ix(s.Points, d.Strokes[k].Points)) {
      if (f < v) lo = std::max(lo, f);
      else hi = std::min(hi, f);
    }
  }
  // Crossings exactly at the stroke's ends leave nothing to keep apart from the whole line, so
  // they count as none. Past this point at least one piece exists.
  if (lo == 0 && hi == double(n) - 1) return std::nullopt;
  std::vector<Stroke> parts;
  if (lo > 0) {
    // For lo = 1.5 this takes points 0 and 1, then adds the cut point. For a whole lo such as 2
    // the rounding also stops at point 1, so the cut point is not doubled.
    std::vector<P> before(s.Points.begin(), s.Points.begin() + ptrdiff_t(std::ceil(lo)));
    before.push_back(at(s.Points, lo));
    parts.push_back(s);
    parts.back().Points = Slice<P>(std::move(before));
  }
  if (hi < double(n) - 1) {
    std::vector<P> after{at(s.Points, hi)};
    // Starts at the first point strictly after hi: point 4 for 3.2, and also for exactly 3, where
    // the cut point already stands for point 3.
    after.insert(after.end(), s.Points.begin() + ptrdiff_t(std::floor(hi)) + 1, s.Points.end());
    parts.push_back(s);
    parts.back().Points = Slice<P>(std::move(after));
  }
  for (Stroke& p : parts) p.handDrawn = false;
  return parts;
}

void trim(size_t j, double v) {
  Doc& d = doc();
  // Worked out before the checkpoint, so a line without crossings costs no undo step.
  const auto parts = trimmed(j, v);
  if (!parts) {
    engine.message = "No hay cruces en esa línea";
    return;
  }
  const int64_t l = d.Strokes[j].Layer;
  checkpoint();
  d.Strokes = replaced(d.Strokes, j, *parts);
  rebuild(l);
  engine.dirty = true;
  changed();
}

void connected(size_t j) {
  Doc& d = doc();
  std::vector<bool> in(d.Strokes.size(), false);
  std::vector<size_t> queue{j};
  in[j] = true;
  for (size_t q = 0; q < queue.size(); q++) {
    const Stroke& s = d.Strokes[queue[q]];
    for (size_t k = 0; k < d.Strokes.size(); k++) {
      const Stroke& o = d.Strokes[k];
      if (in[k] || !editable(o) || o.Points.empty() || ix(s.Points, o.Points).empty()) continue;
      in[k] = true;
      queue.push_back(k);
    }
  }
  checkpoint();
  d.Strokes = ownCopy(d.Strokes);
  const RGBA ink = engine.colors[size_t(engine.ink)];
  for (size_t k : queue) d.Strokes.mut(k).Ink = ink;
  rebuild(engine.layer);
  const size_t n = queue.size();
  engine.message = std::to_string(n) + (n == 1 ? " línea recoloreada" : " líneas recoloreadas");
  engine.dirty = true;
  changed();
}

void replaceInk(RGBA c) {
  Doc& d = doc();
  const auto matches = [&](const Stroke& s) { return !s.Erase && s.Ink == c; };
  // Nothing of that ink: nothing changes, and no undo step is spent.
  if (std::none_of(d.Strokes.begin(), d.Strokes.end(), matches)) return;
  checkpoint();
  d.Strokes = ownCopy(d.Strokes);
  const RGBA ink = engine.colors[size_t(engine.ink)];
  for (size_t k = 0; k < d.Strokes.size(); k++)
    if (matches(d.Strokes[k])) d.Strokes.mut(k).Ink = ink;
  // The match ignores layers, so the ink may have changed on several of them.
  rebuildStack();
  engine.dirty = true;
  changed();
}

void lineRelease() {
  const Doc& d = doc();
  if (d.Strokes.empty()) return;
  // The choice depends on the brush recorded in the stroke, not on the tool selected now.
  const int64_t brush = d.Strokes.back().Brush;
  if (brush == 20) area();
  else if (brush == 23) repair();
}

void area() {
  Doc& d = doc();
  // The stroke just drawn lies past every snapshot's length: it may change in place.
  Stroke& s = d.Strokes.mutBack();
  // Keeps the outline for the scan below, because the stroke gives up its points and is left with
  // runs only.
  const Slice<P> pts = s.Points;
  const size_t n = pts.size();
  s.Points = Slice<P>();
  std::vector<Run> runs;
  std::vector<int64_t> xs;
  for (int64_t y = 0; y < d.H; y++) {
    // Rows are sampled at their pixel centres.
    const double v = double(y) + 0.5;
    xs.clear();
    for (size_t i = 0; i < n; i++) {
      const P& a = pts[i];
      // The modulo joins the last point to the first, closing the outline.
      const P& b = pts[(i + 1) % n];
      // The lower bound counts and the upper does not, so a corner exactly on the sample height is
      // not counted twice where the outline passes through it. Level edges are skipped, so the
      // division below never has a zero divisor.
      if (v < std::min(a.Y, b.Y) || v >= std::max(a.Y, b.Y)) continue;
      const double x = a.X + (v - a.Y) * (b.X - a.X) / (b.Y - a.Y);
      const double r = std::round(x);
      xs.push_back(r > 0 ? int64_t(std::min(r, double(d.W))) : 0);
    }
    std::sort(xs.begin(), xs.end());
    // Crossings pair up as entry and exit: 2, 4, 6, 9 fill 2 to 4 and 6 to 9 and leave the middle
    // open. Pairs that rounded to the same column are dropped.
    for (size_t k = 0; k + 1 < xs.size(); k += 2)
      if (xs[k] < xs[k + 1]) runs.push_back({xs[k], y, xs[k + 1]});
  }
  s.Runs = Slice<Run>(std::move(runs));
  rebuild(s.Layer);
}

namespace {

// The nearest parameter of p on a stroke and its distance; infinitely far
// for a stroke of fewer than two points.
Projection nearest(const Slice<P>& pts, const P& p) {
  Projection best{0, std::numeric_limits<double>::infinity()};
  for (size_t i = 1; i < pts.size(); i++) {
    const Projection q = project(p, pts[i - 1], pts[i]);
    if (q.dist < best.dist) best = {double(i - 1) + q.g, q.dist};
  }
  return best;
}

}  // namespace

void repair() {
  Doc& d = doc();
  // A copy, because the next line takes the correction stroke off the list; it serves only as a
  // guide and as the source of the new points.
  const Stroke g = d.Strokes.back();
  d.Strokes = d.Strokes.prefix(d.Strokes.size() - 1);
  if (g.Points.size() < 2) {
    rebuild(g.Layer);
    return;
  }
  // Set in advance as the answer for when no stroke fits; a successful splice overwrites it.
  engine.message = "Une dos puntos de la misma línea";
  const P p0 = g.Points[0], p1 = g.Points.back();
  for (size_t j = d.Strokes.size(); j-- > 0;) {
    const Stroke& s = d.Strokes[j];
    if (!editable(s)) continue;
    Projection a = nearest(s.Points, p0), b = nearest(s.Points, p1);
    // Both ends of the correction must be near the same line, so the farther one decides.
    if (std::max(a.dist, b.dist) > double(s.Size / 2 + 8)) continue;
    std::vector<P> piece = g.Points.vec();
    // The correction was drawn against the line's direction: turning it round and swapping the
    // ends makes a come before b, as the splice needs.
    if (a.g > b.g) {
      std::reverse(piece.begin(), piece.end());
      std::swap(a, b);
    }
    // On a line of 6 points with a at 1.4 and b at 3.6, points 0 and 1 stay, the correction
    // replaces 2 and 3, and 4 and 5 follow.
    std::vector<P> pts(s.Points.begin(), s.Points.begin() + ptrdiff_t(std::floor(a.g)) + 1);
    pts.insert(pts.end(), piece.begin(), piece.end());
    pts.insert(pts.end(), s.Points.begin() + ptrdiff_t(std::ceil(b.g)), s.Points.end());
    Stroke fixed = s;
    fixed.Points = Slice<P>(std::move(pts));
    d.Strokes = replaced(d.Strokes, j, {fixed});
    engine.message = "Línea reparada";
    break;
  }
  // Needed even when nothing was repaired, since the correction stroke has left the list and must
  // leave the layer image too.
  rebuild(g.Layer);
}

}  // namespace tarn
