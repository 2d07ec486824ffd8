#include "engine/process_replay.h"

#include <algorithm>

#include "engine/replay.h"
#include "engine/replay_jobs.h"

namespace tarn {

ReplayState replayState;

int64_t replaySamples(const Stroke& s) { return kindOf(s) == StrokeKind::pen ? int64_t(s.Points.size()) : 0; }

int64_t replayUnits(const Doc& d) {
  int64_t n = 0;
  for (const Stroke& s : d.Strokes) n += std::max<int64_t>(1, replaySamples(s));
  return n;
}

void beginReplay() {
  ReplayState& r = replayState;
  r.backup = std::move(engine.layers);
  for (auto& f : engine.layers) f.fill(nullptr);
  engine.replay = true;
  r.pos = r.sub = 0;
  r.rp = Pen{};
  r.cur = Stroke{};
  r.curLoaded = false;
  r.units = replayUnits(engine.doc);
  engine.frame = 0;
  changed();
}

namespace {

constexpr int64_t kSerialRun = 4;  // fewer whole strokes than this are painted one by one

// Strokes [a, b) painted whole, as paint() one after another would leave
// them: longer runs on the engine's workers, slot by slot.
void paintWhole(int64_t a, int64_t b) {
  const auto& strokes = engine.doc.Strokes;
  if (b - a < kSerialRun) {
    for (int64_t i = a; i < b; i++) paint(strokes[size_t(i)]);
    return;
  }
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

}  // namespace

void advance(int64_t n) {
  ReplayState& r = replayState;
  const auto& strokes = engine.doc.Strokes;
  const int64_t count = int64_t(strokes.size());
  while (n > 0 && r.pos >= 0 && r.pos < count) {
    const Stroke& s = strokes[size_t(r.pos)];
    const int64_t len = replaySamples(s);
    if (r.sub == 0 && std::max<int64_t>(1, len) <= n) {
      // The whole strokes that fit go at once.
      int64_t end = r.pos;
      for (; end < count && std::max<int64_t>(1, replaySamples(strokes[size_t(end)])) <= n; end++)
        n -= std::max<int64_t>(1, replaySamples(strokes[size_t(end)]));
      paintWhole(r.pos, end);
      r.pos = end;
      continue;
    }
    // Part of a stroke: its samples fed to the replay pen one by one.
    if (!r.curLoaded) {
      r.cur = s;  // the copy keeps its decoded stencil for the whole stroke, as paint does
      r.curLoaded = true;
    }
    for (; n > 0 && r.sub < len; n--) add(r.rp, r.cur, s.Points[size_t(r.sub++)]);
    if (r.sub < len) break;
    r.sub = 0;
    r.pos++;
    r.rp = Pen{};
    r.cur = Stroke{};
    r.curLoaded = false;
  }
  changed();
}

void finishReplay() {
  if (!engine.replay) return;
  ReplayState& r = replayState;
  engine.layers = std::move(r.backup);
  for (auto& f : r.backup) f.fill(nullptr);
  r.cur = Stroke{};
  r.curLoaded = false;
  engine.replay = false;
  engine.message = "Listo";
  changed();
}

void resetReplay() {
  replayState = ReplayState{};
  engine.replay = false;
}

}  // namespace tarn
