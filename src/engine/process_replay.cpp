#include "engine/process_replay.h"

#include <algorithm>

#include "engine/replay.h"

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

void advance(int64_t n) {
  ReplayState& r = replayState;
  const auto& strokes = engine.doc.Strokes;
  for (; n > 0; n--) {
    if (r.pos < 0 || r.pos >= int64_t(strokes.size())) return;
    const Stroke& s = strokes[size_t(r.pos)];
    const int64_t len = replaySamples(s);
    if (len > 0) {
      if (!r.curLoaded) {
        r.cur = s;  // the copy keeps its decoded stencil for the whole stroke, as paint does
        r.curLoaded = true;
      }
      add(r.rp, r.cur, s.Points[size_t(r.sub)]);
      if (++r.sub < len) continue;
    } else {
      paint(s);
    }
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
