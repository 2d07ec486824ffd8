#include "engine/process_replay.h"

#include <algorithm>

#include "engine/replay.h"
#include "engine/replay_jobs.h"
#include "engine/workers.h"

namespace tarn {

ReplayState replayState;

int64_t replaySamples(const Stroke& s) { return kindOf(s) == StrokeKind::pen ? int64_t(s.Points.size()) : 0; }

int64_t replayUnits(const Doc& d) {
  int64_t n = 0;
  for (const Stroke& s : d.Strokes) n += std::max<int64_t>(1, replaySamples(s));
  return n;
}

namespace {

uint64_t stamps = 0;  // never repeats, so a view never mistakes one replay state for another

}  // namespace

void beginReplay() {
  ReplayState& r = replayState;
  r.backup = std::move(engine.layers);
  for (auto& f : engine.layers) f.fill(nullptr);
  engine.replay = true;
  r.pos = r.sub = r.shownUnits = 0;
  r.painter = ReplayPainter{};
  r.units = replayUnits(engine.doc);
  r.first = r.shown = ++stamps;
  r.areas.clear();
  r.whole = true;
  r.noting = false;
  engine.frame = 0;
  changed();
}

namespace {


int64_t unitsOf(const Stroke& s) { return std::max<int64_t>(1, replaySamples(s)); }

// Past this many areas the view recomposites the whole page anyway.
constexpr size_t kMaxAreas = 4096;

void noteArea(const IRect& a) {
  ReplayState& r = replayState;
  if (r.whole) return;
  if (r.areas.size() < kMaxAreas) {
    r.areas.push_back(a);
    return;
  }
  r.whole = true;
  r.areas.clear();
}

// Notes the area of frame image 0 that strokes [a, b) painted whole change.
void noteWhole(int64_t a, int64_t b) {
  ReplayState& r = replayState;
  if (r.whole) return;
  if (r.areas.size() + size_t(b - a) > kMaxAreas) {
    r.whole = true;
    r.areas.clear();
    return;
  }
  const auto& strokes = engine.doc.Strokes;
  const int w = int(engine.doc.W);
  const size_t first = r.areas.size();
  r.areas.resize(first + size_t(b - a));
  parallelFor(size_t(b - a), [&](size_t k) {
    const Stroke& s = strokes[size_t(a) + k];
    IRect& out = r.areas[first + k];
    if (kindOf(s) != StrokeKind::pen) out = {-(1 << 30), -(1 << 30), 1 << 30, 1 << 30};
    else out = pathArea(Pen{}, s, s.Points.begin(), s.Points.end(), w);
  });
}

// Strokes [a, b) painted whole, as paint() one after another would leave
// them, on the engine's workers, slot by slot.
void paintWhole(int64_t a, int64_t b) {
  const auto& strokes = engine.doc.Strokes;
  if (replayState.noting) noteWhole(a, b);
  std::array<int, kSlots> jobOf;
  jobOf.fill(-1);
  std::vector<LayerJob> jobs;
  for (int64_t i = a; i < b; i++) {
    const int64_t l = strokes[size_t(i)].Layer;
    if (l < 0 || l >= kSlots) continue;
    if (jobOf[size_t(l)] < 0) {
      jobOf[size_t(l)] = int(jobs.size());
      LayerJob j;
      j.slot = int(l);
      j.frames = std::move(engine.layers[size_t(l)]);
      jobs.push_back(std::move(j));
    }
    jobs[size_t(jobOf[size_t(l)])].strokes.push_back(uint32_t(i));
  }
  runJobs(jobs);
  for (LayerJob& j : jobs) engine.layers[size_t(j.slot)] = std::move(j.frames);
}

// Paints up to n units from the painter's position.
void paintUnits(int64_t n) {
  ReplayPainter& r = replayState.painter;
  const auto& strokes = engine.doc.Strokes;
  const int64_t count = int64_t(strokes.size());
  while (n > 0 && r.pos >= 0 && r.pos < count) {
    const Stroke& s = strokes[size_t(r.pos)];
    const int64_t len = replaySamples(s);
    if (r.sub == 0 && std::max<int64_t>(1, len) <= n) {
      // The whole strokes that fit go at once.
      int64_t end = r.pos;
      for (; end < count && unitsOf(strokes[size_t(end)]) <= n; end++) {
        n -= unitsOf(strokes[size_t(end)]);
        r.units += unitsOf(strokes[size_t(end)]);
      }
      paintWhole(r.pos, end);
      r.pos = end;
      continue;
    }
    // Part of a stroke: its samples fed to the replay pen one by one.
    if (!r.curLoaded) {
      r.cur = s;  // the copy keeps its decoded stencil for the whole stroke, as paint does
      r.curLoaded = true;
    }
    const int64_t take = std::min(n, len - r.sub);
    const P* from = s.Points.begin() + r.sub;
    if (replayState.noting) noteArea(pathArea(r.rp, r.cur, from, from + take, int(engine.doc.W)));
    for (int64_t k = 0; k < take; k++) add(r.rp, r.cur, s.Points[size_t(r.sub++)]);
    n -= take;
    r.units += take;
    if (r.sub < len) break;
    r.sub = 0;
    r.pos++;
    r.rp = Pen{};
    r.cur = Stroke{};
    r.curLoaded = false;
  }
}

}  // namespace

void advance(int64_t n) {
  ReplayState& r = replayState;
  const auto& strokes = engine.doc.Strokes;
  const int64_t count = int64_t(strokes.size());
  // The shown position moves by whole strokes, then samples of one.
  const int64_t before = r.shownUnits;
  while (n > 0 && r.pos >= 0 && r.pos < count) {
    const int64_t len = unitsOf(strokes[size_t(r.pos)]);
    const int64_t take = std::min(n, len - r.sub);
    n -= take;
    r.shownUnits += take;
    r.sub += take;
    if (r.sub < len) break;
    r.sub = 0;
    r.pos++;
  }
  if (r.shownUnits > r.painter.units) paintUnits(r.shownUnits - r.painter.units);
  if (r.shownUnits != before) r.shown = ++stamps;
  changed();
}

void paintAhead(int64_t n) {
  if (n > 0) paintUnits(n);
}

int64_t replayAhead() { return replayState.painter.units - replayState.shownUnits; }

void finishReplay() {
  if (!engine.replay) return;
  ReplayState& r = replayState;
  engine.layers = std::move(r.backup);
  for (auto& f : r.backup) f.fill(nullptr);
  r.painter = ReplayPainter{};
  r.areas.clear();
  r.noting = false;
  engine.replay = false;
  engine.message = "Listo";
  changed();
}

void resetReplay() {
  replayState = ReplayState{};
  engine.replay = false;
}

}  // namespace tarn
