#include "tools/layers.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "codec/codec.h"
#include "engine/compose.h"
#include "engine/engine_state.h"
#include "engine/layer_cache.h"
#include "engine/replay.h"
#include "project/history.h"

namespace tarn {

LayerListState layerList;

void resetLayerList() { layerList = LayerListState{}; }

// Builds a new list and leaves the given one as it was. The extra place lets a caller append one
// stroke, as alphaMerge does, without growing it.
Slice<Stroke> strokesWithout(const Slice<Stroke>& list, int64_t l) {
  Slice<Stroke> out = Slice<Stroke>::emptyList();
  out.reserve(list.size() + 1);
  for (const Stroke& s : list)
    if (s.Layer != l) out.push_back(s);
  return out;
}

namespace {

Doc& doc() { return engine.doc; }
size_t cur() { return size_t(engine.layer); }

// The current layer shown in the third row of the layers list.
void keepInView() { layerList.scroll = std::max(int(doc().Count) - position() - 3, 0); }

void add() {
  Doc& d = doc();
  if (d.Count >= maxLayers()) {
    engine.message = "Límite de capas para este tamaño";
    return;
  }
  checkpoint();
  int j = position();
  // The first free slot sits just past the used part of Order. With Order 0 1 2 | 3 and the
  // current layer at position 0, the result is 0 3 1 2.
  int64_t s = d.Order[size_t(d.Count)];
  for (int64_t i = d.Count; i > j + 1; i--) d.Order[size_t(i)] = d.Order[size_t(i - 1)];
  d.Order[size_t(j + 1)] = s;
  engine.layer = s;
  char name[32];
  std::snprintf(name, sizeof name, "Capa %d", int(s) + 1);
  d.Names[s] = name;
  d.Opacity[s] = 100;
  // del leaves a slot's settings behind, so a reused slot must have them reset here.
  d.Hidden[s] = d.Skip[s] = d.Blink[s] = d.Clip[s] = d.Protect[s] = d.Folded[s] = d.Still[s] = false;
  d.Mask[s] = Bytes();
  engine.masks[size_t(s)] = nullptr;
  d.Place[s] = Placement{};
  d.Mix[s] = 0;
  d.Group[s].clear();
  d.Count++;
  // A free slot holds no strokes; rebuilding keeps its images a replay even
  // if a stale one was left behind.
  rebuild(s);
  keepInView();
}

void del() {
  Doc& d = doc();
  if (d.Count < 2) {
    engine.message = "Conserva una capa";
    return;
  }
  checkpoint();
  int j = position();
  int64_t gone = d.Order[size_t(j)];
  d.Strokes = strokesWithout(d.Strokes, gone);
  retireSlot(gone);  // kept for undo
  engine.layers[size_t(gone)].fill(nullptr);
  // The gap is closed and the removed slot parked just past the used part, where the next add
  // takes it: removing 1 from 0 1 2 gives 0 2 | 1.
  for (int64_t i = j; i + 1 < d.Count; i++) d.Order[size_t(i)] = d.Order[size_t(i + 1)];
  d.Count--;
  d.Order[size_t(d.Count)] = gone;
  // The layer below becomes current; after removing the bottom one, the new bottom.
  engine.layer = d.Order[size_t(std::max(j - 1, 0))];
  keepInView();
}

void shift(int by) {
  Doc& d = doc();
  int j = position(), k = j + by;
  // Moving past either end does nothing and takes no checkpoint.
  if (k < 0 || k >= d.Count) return;
  checkpoint();
  std::swap(d.Order[size_t(j)], d.Order[size_t(k)]);
  keepInView();
}

// Flips a per-slot flag of the current layer after a checkpoint.
void flip(SlotArray<bool>& flags) {
  checkpoint();
  flags[cur()] = !flags[cur()];
}

}  // namespace

// Callers put this copy in d.Strokes before editing through mut, so the edit does not reach a list
// held elsewhere.
Slice<Stroke> ownCopy(const Slice<Stroke>& list) {
  Slice<Stroke> out(list.vec());
  out.cutCapacity();
  return out;
}

int position() {
  const Doc& d = doc();
  for (int64_t i = 0; i < d.Count && i < kSlots; i++)
    if (d.Order[size_t(i)] == engine.layer) return int(i);
  // A current layer missing from the used part counts as the bottom one.
  return 0;
}

void manage(const std::string& op) {
  if (op == "add") add();
  else if (op == "del") del();
  else if (op == "up") shift(1);
  else if (op == "dn") shift(-1);
}

Stroke rasterStroke(const Image& im, int64_t slot) {
  Stroke s;
  s.Raster = Bytes(codec::encodePng(im, codec::PngLevel::fast));
  s.Layer = slot;
  s.Size = 1;
  return s;
}

void alphaMerge() {
  Doc& d = doc();
  int j = position();
  if (j == 0) {
    engine.message = "Falta una capa inferior";
    return;
  }
  int64_t a = d.Order[size_t(j - 1)], b = d.Order[size_t(j)];
  if (d.Hidden[a] || d.Hidden[b] || d.Protect[a] || d.Protect[b] || d.Mix[a] != 0 || d.Clip[a] || d.Mix[b] != 0) {
    engine.message = "Usa dos capas normales y visibles";
    return;
  }
  if (engine.layers[size_t(a)][1] || engine.layers[size_t(b)][1] || d.Blink[a] || d.Blink[b]) {
    engine.message = "Usa capas estáticas";
    return;
  }
  // A layer clipped to the upper layer shows only where that layer is; once
  // merged it would clip to both. It keeps what it shows as its own pixels.
  int64_t c = j + 1 < d.Count ? d.Order[size_t(j + 1)] : -1;
  if (c >= 0 && !d.Clip[c]) c = -1;
  if (c >= 0 && (engine.layers[size_t(c)][1] || d.Blink[c])) {
    engine.message = "Usa capas estáticas";
    return;
  }
  auto m = std::make_shared<Image>(int(d.W), int(d.H));
  ConstImageRef lo = surface(int(a), 0), hi = surface(int(b), 0);
  if (lo) blend(*m, *lo, int(d.Opacity[a]));
  if (d.Clip[b]) hi = cut(hi, lo, int(d.Opacity[a]));
  if (hi) blend(*m, *hi, int(d.Opacity[b]));
  ConstImageRef shown;
  if (c >= 0) {
    shown = cut(surface(int(c), 0), hi, int(d.Opacity[b]));
    if (!shown) shown = std::make_shared<Image>(int(d.W), int(d.H));
  }

  engine.layer = b;
  del();  // the one checkpoint of the merge; a becomes current
  d.Strokes = strokesWithout(d.Strokes, a);
  d.Strokes.push_back(rasterStroke(*m, a));
  d.Opacity[a] = 100;
  d.Place[a] = Placement{};
  // The lower layer's mask is in m already, and the upper layer was never
  // under it: keeping it would hide the merged pixels a second time.
  d.Mask[a] = Bytes();
  engine.masks[size_t(a)] = nullptr;
  // Replaying the one raster stroke over a blank frame gives m itself: the
  // PNG round trip of premultiplied pixels is exact.
  retireSlot(a);  // kept for undo
  engine.layers[size_t(a)] = FrameSet{m, nullptr, nullptr, nullptr};
  if (c >= 0) {
    // Its placement and mask are in those pixels already; clipping them to
    // the merged layer would cut them a second time.
    d.Strokes = strokesWithout(d.Strokes, c);
    d.Strokes.push_back(rasterStroke(*shown, c));
    d.Clip[c] = false;
    d.Place[c] = Placement{};
    d.Mask[c] = Bytes();
    engine.masks[size_t(c)] = nullptr;
    retireSlot(c);  // kept for undo
    engine.layers[size_t(c)] = FrameSet{std::make_shared<Image>(*shown), nullptr, nullptr, nullptr};
  }
  engine.message = "Unidas en " + d.Names[a];
}

// Puts a copy directly above the current layer. Mask, placement, blend mode and opacity are
// carried over; flags and group keep the cleared values add gave them.
void duplicateLayer(bool carbon) {
  Doc& d = doc();
  int64_t l = engine.layer;
  add();
  // add makes the new slot current, so an unchanged layer means it refused.
  if (engine.layer == l) return;  // refused; its message stands
  int64_t n = engine.layer;
  d.Mask[n] = d.Mask[l];
  d.Place[n] = d.Place[l];
  d.Mix[n] = d.Mix[l];
  d.Opacity[n] = d.Opacity[l];
  d.Names[n] = d.Names[l] + " +";
  const RGBA ink = engine.colors[size_t(engine.ink)];
  // Appending only: the strokes below the old length stay as they are.
  size_t count = d.Strokes.size();
  for (size_t i = 0; i < count; i++) {
    if (d.Strokes[i].Layer != l) continue;
    // Copied out first, because push_back may move the list's storage.
    Stroke s = d.Strokes[i];
    s.Layer = n;
    s.handDrawn = false;
    if (carbon) {
      s.Ink = ink;
      // A separate vector, so the original stroke's points keep their values.
      std::vector<P> moved = s.Points.vec();
      for (P& p : moved) {
        p.X += 3;
        p.Y += 3;
      }
      if (!moved.empty()) s.Points = Slice<P>(std::move(moved));
    }
    d.Strokes.push_back(std::move(s));
  }
  rebuild(n);
}

// Runs f on each stroke of the current layer as one undo step, then redraws the layer from the
// edited strokes.
void change(const std::function<void(Stroke&)>& f) {
  Doc& d = doc();
  checkpoint();
  d.Strokes = ownCopy(d.Strokes);
  for (size_t i = 0; i < d.Strokes.size(); i++)
    if (d.Strokes[i].Layer == engine.layer) f(d.Strokes.mut(i));
  rebuild(engine.layer);
}

void tintLayer() {
  const RGBA ink = engine.colors[size_t(engine.ink)];
  change([ink](Stroke& s) {
    // Erasing strokes keep their ink.
    if (!s.Erase) s.Ink = ink;
  });
}

void wiggleLayer() {
  const int64_t w = engine.wig;
  change([w](Stroke& s) {
    if (!s.Erase) s.Wiggle = w;
  });
}

// Only the strokes go; name, mask, placement and flags stay.
void emptyLayer() {
  checkpoint();
  doc().Strokes = strokesWithout(doc().Strokes, engine.layer);
  rebuild(engine.layer);
}

void toggleStill() { flip(doc().Still); }
void toggleSkip() { flip(doc().Skip); }

void toggleBlink() {
  flip(doc().Blink);
  // The current ink is stored whether blinking was switched on or off; flip's checkpoint came
  // before, so one undo covers both changes.
  doc().Alt[cur()] = engine.colors[size_t(engine.ink)];
}

void selectUnder() {
  const Doc& d = doc();
  if (d.Count > 1) {
    // Takes the second layer from the top, whichever layer is current. The Doc is not edited, so
    // there is no checkpoint.
    engine.layer = d.Order[size_t(d.Count - 2)];
    changed();
  }
}

void toggleGroup() {
  Doc& d = doc();
  const std::string g = d.Group[cur()];
  if (g.empty()) {
    engine.message = "Asigna primero un grupo";
    return;
  }
  checkpoint();
  // The current layer decides for its group: if it is visible, every member is hidden, whatever
  // its own state. The group must match exactly; subfolders are not included.
  bool h = d.Hidden[cur()];
  for (int64_t i = 0; i < d.Count; i++) {
    int64_t l = d.Order[size_t(i)];
    if (d.Group[l] == g) d.Hidden[l] = !h;
  }
}

void lastStroke(bool ink) {
  Doc& d = doc();
  size_t i = d.Strokes.size();
  while (i > 0 && d.Strokes[i - 1].Layer != engine.layer) i--;
  // i is one past the stroke found, so 0 means the layer has none.
  if (i == 0) return;
  checkpoint();
  d.Strokes = ownCopy(d.Strokes);
  Stroke& s = d.Strokes.mut(i - 1);
  if (ink) s.Ink = engine.colors[size_t(engine.ink)];
  else s.Size = engine.size;
  rebuild(engine.layer);
}

void renameLayer(const std::string& text) {
  if (text.empty()) return;
  checkpoint();
  doc().Names[cur()] = text;
}

void setGroup(const std::string& text) {
  // The text is stored as given, whereas assignFolder trims slashes from its ends.
  checkpoint();
  doc().Group[cur()] = text;
}

void setBlendMode(int m) {
  if (m < 0 || m >= 13) return;
  checkpoint();
  doc().Mix[cur()] = m;
}

void toggleClip() {
  // Only switching the clip on needs a layer below; a bottom layer already clipped can still be
  // released.
  if (position() == 0 && !doc().Clip[cur()]) {
    engine.message = "Falta una capa inferior";
    return;
  }
  flip(doc().Clip);
}

void toggleLock() { flip(doc().Protect); }

bool inFolder(int64_t slot, const std::string& folder) {
  const std::string& g = doc().Group[size_t(slot)];
  // The slash after the prefix is required: "a/b" lies in "a", but "ab" does not. The length test
  // comes first and keeps g[folder.size()] inside the string.
  return g == folder || (g.size() > folder.size() && g.compare(0, folder.size(), folder) == 0 && g[folder.size()] == '/');
}

namespace {
std::string trimSlashes(const std::string& s) {
  size_t a = s.find_first_not_of('/');
  if (a == std::string::npos) return "";
  size_t b = s.find_last_not_of('/');
  return s.substr(a, b - a + 1);
}
}  // namespace

// Lists each folder with its parents, once and sorted, even if no layer sits directly in a parent:
// "a//b/c" gives "a", "a/b" and "a/b/c".
std::vector<std::string> folderList() {
  const Doc& d = doc();
  std::vector<std::string> out;
  for (int64_t i = 0; i < d.Count; i++) {
    const std::string& g = d.Group[size_t(d.Order[size_t(i)])];
    std::string path;
    size_t at = 0;
    while (at <= g.size()) {
      size_t end = g.find('/', at);
      if (end == std::string::npos) end = g.size();
      // Empty parts, from doubled slashes or an empty group, are skipped.
      if (end > at) {
        path = trimSlashes(path + "/" + g.substr(at, end - at));
        if (std::find(out.begin(), out.end(), path) == out.end()) out.push_back(path);
      }
      at = end + 1;
    }
  }
  std::sort(out.begin(), out.end());
  return out;
}

void assignFolder(const std::string& text) {
  checkpoint();
  doc().Group[cur()] = trimSlashes(text);
}

void leaveFolder() {
  checkpoint();
  doc().Group[cur()].clear();
}

namespace {
// Any member of the folder without the flag: set it on all; otherwise clear
// it on all.
void folderFlag(const std::string& folder, SlotArray<bool>& flags) {
  Doc& d = doc();
  checkpoint();
  // The whole folder is read before anything is written, so a mixed one becomes uniform: true and
  // false become true and true, and the next call clears both.
  bool any = false;
  for (int64_t i = 0; i < d.Count; i++) {
    int64_t l = d.Order[size_t(i)];
    if (inFolder(l, folder) && !flags[l]) any = true;
  }
  for (int64_t i = 0; i < d.Count; i++) {
    int64_t l = d.Order[size_t(i)];
    if (inFolder(l, folder)) flags[l] = any;
  }
}
}  // namespace

// Any member visible: hide all; otherwise show all.
void folderVisibility(const std::string& folder) { folderFlag(folder, doc().Hidden); }
// Any member unlocked: lock all; otherwise unlock all.
void folderLock(const std::string& folder) { folderFlag(folder, doc().Protect); }

}  // namespace tarn
