/*
 * Adds captions as strokes and edits them in place. A new caption is simply painted onto its fresh
 * layer, while an edited one needs its layer rebuilt, because the old text is already in the
 * pixels.
 */
#include "tools/text.h"

#include "engine/engine_state.h"
#include "engine/replay.h"
#include "project/history.h"
#include "tools/layers.h"

namespace tarn {

void placeText(const std::string& v, double x, double y, const std::string& name) {
  Doc& d = engine.doc;
  if (v.empty() || d.Count >= maxLayers()) return;
  manage("add");  // the one checkpoint; the new layer becomes current
  d.Names[size_t(engine.layer)] = name;
  Stroke s;
  s.Layer = engine.layer;
  s.Ink = engine.colors[size_t(engine.ink)];
  s.Caption = v;
  s.Pt = engine.textSize;
  s.Anchor = {int64_t(x), int64_t(y)};
  s.Size = 1;
  d.Strokes.push_back(s);
  paint(s);
  engine.dirty = true;
  changed();
}

int64_t lastCaption() {
  const Slice<Stroke>& list = engine.doc.Strokes;
  // Searches from the newest stroke; testing before the decrement lets the unsigned index stop
  // after 0.
  for (size_t i = list.size(); i-- > 0;)
    if (list[i].Layer == engine.layer && !list[i].Caption.empty()) return int64_t(i);
  return -1;
}

void editCaption(int64_t i, const std::string& v, const std::string& name) {
  Doc& d = engine.doc;
  if (v.empty() || i < 0 || size_t(i) >= d.Strokes.size() || d.Strokes[size_t(i)].Caption.empty()) return;
  checkpoint();
  // The list gets its own copy before mut writes into it, keeping the edit out of any list that
  // shared the old strokes.
  d.Strokes = ownCopy(d.Strokes);
  Stroke& s = d.Strokes.mut(size_t(i));
  s.Caption = v;
  s.Pt = engine.textSize;
  s.Ink = engine.colors[size_t(engine.ink)];
  d.Names[size_t(s.Layer)] = name;
  rebuild(s.Layer);
  engine.dirty = true;
  changed();
}

}  // namespace tarn
