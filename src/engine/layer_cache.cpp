#include "engine/layer_cache.h"

#include <algorithm>
#include <cstring>

namespace tarn {

LayerCacheState layerCache;

void resetLayerCache() { layerCache = LayerCacheState{}; }

namespace {

size_t pixelBytes(const std::array<ConstImageRef, kFrames>& fr) {
  size_t n = 0;
  for (const auto& f : fr)
    if (f) n += f->px.size();
  return n;
}

size_t keyframeBytes() { return liveTileBytes(); }

// The entry of the given kind used longest ago, or none.
std::vector<CacheEntry>::iterator oldest(bool keyframe) {
  auto& c = layerCache;
  auto best = c.entries.end();
  for (auto it = c.entries.begin(); it != c.entries.end(); ++it)
    if (it->keyframe == keyframe && (best == c.entries.end() || it->used < best->used)) best = it;
  return best;
}

// A few dropped images are kept for reuse.
constexpr size_t kSpares = 4;

void drop(std::vector<CacheEntry>::iterator e) {
  auto& c = layerCache;
  c.bytes -= e->bytes;
  for (ConstImageRef& f : e->frames) recycle(std::const_pointer_cast<Image>(std::move(f)));
  c.entries.erase(e);
}

// Whole images go before keyframes: a keyframe saves a replay of everything
// below it, a whole image at most the strokes since the keyframe before.
void evictUntil(size_t limit) {
  auto& c = layerCache;
  while (cacheBytes() > limit && !c.entries.empty()) {
    auto e = oldest(false);
    drop(e != c.entries.end() ? e : oldest(true));
  }
}

void evictKeyframesUntil(size_t limit) {
  while (keyframeBytes() > limit) {
    auto e = oldest(true);
    if (e == layerCache.entries.end()) return;
    drop(e);
  }
}

// Keeps an entry unless it is empty, one entry takes over a quarter of the
// budget, or the same state of the slot is kept already.
void keep(const KeyRef& key, int slot, std::array<ConstImageRef, kFrames> frames) {
  auto& c = layerCache;
  size_t bytes = pixelBytes(frames);
  if (bytes == 0 || bytes > c.budget / 4) return;
  for (CacheEntry& e : c.entries)
    if (e.slot == slot && e.key == key) {
      e.used = ++c.clock;
      return;
    }
  evictUntil(c.budget - bytes);
  CacheEntry e;
  e.key = key;
  e.slot = slot;
  e.frames = std::move(frames);
  e.bytes = bytes;
  e.used = ++c.clock;
  c.entries.push_back(std::move(e));
  c.bytes += bytes;
}

KeyRef keyOf(size_t n) {
  const Doc& d = engine.doc;
  auto k = std::make_shared<PageKey>();
  k->strokes = d.Strokes.prefix(n);
  if (n > 0) k->last = d.Strokes[n - 1];
  k->W = d.W;
  k->H = d.H;
  return k;
}

KeyRef keyNow() {
  auto& c = layerCache;
  const Doc& d = engine.doc;
  if (const KeyRef& k = c.lastKey; k && k->strokes.sameList(d.Strokes) && k->strokes.size() == d.Strokes.size() &&
                                   k->W == d.W && k->H == d.H && (d.Strokes.empty() || k->last == d.Strokes.back()))
    return k;
  c.lastKey = keyOf(d.Strokes.size());
  return c.lastKey;
}

// The slot's images are still the ones its key was said of.
bool stillShown(int l) {
  auto& c = layerCache;
  if (!c.shown[size_t(l)]) return false;
  const FrameSet& fr = engine.layers[size_t(l)];
  for (int f = 0; f < kFrames; f++) {
    bool present = c.shownPresent[size_t(l)] & (1u << f);
    if (present != bool(fr[size_t(f)])) return false;
    if (present && c.shownImages[size_t(l)][size_t(f)].lock() != fr[size_t(f)]) return false;
  }
  return true;
}

void forget(int l) {
  auto& c = layerCache;
  c.shown[size_t(l)] = nullptr;
  for (auto& w : c.shownImages[size_t(l)]) w.reset();
  c.shownPresent[size_t(l)] = 0;
}

void mark(int l, const KeyRef& key) {
  auto& c = layerCache;
  const FrameSet& fr = engine.layers[size_t(l)];
  c.shown[size_t(l)] = key;
  c.shownPresent[size_t(l)] = 0;
  for (int f = 0; f < kFrames; f++) {
    c.shownImages[size_t(l)][size_t(f)] = fr[size_t(f)];
    if (fr[size_t(f)]) c.shownPresent[size_t(l)] |= uint8_t(1u << f);
  }
}

bool validSlot(int64_t l) { return l >= 0 && l < kSlots; }

const SlotStrokes& slotOf(const PageKey& k, int l) {
  if (k.bySlot.empty()) {
    k.bySlot.resize(kSlots);
    for (uint32_t i = 0; i < k.strokes.size(); i++)
      if (validSlot(k.strokes[i].Layer)) k.bySlot[size_t(k.strokes[i].Layer)].push_back(i);
  }
  return k.bySlot[size_t(l)];
}

}  // namespace

size_t cacheBytes() { return layerCache.bytes + keyframeBytes(); }

size_t keyframeSpacing(size_t n) {
  // About 128 keyframes along a slot, none closer than 8 strokes apart.
  size_t k = 8;
  while (k * 128 < n) k *= 2;
  return k;
}

size_t keyframesPerReplay(size_t pageBytes) {
  return std::clamp<size_t>(layerCache.budget / std::max<size_t>(pageBytes, 1), 4, 256);
}

void keepKeyframe(size_t n, int l, std::array<TileGridRef, kFrames> grids) {
  auto& c = layerCache;
  const Doc& d = engine.doc;
  if (n == 0 || n > d.Strokes.size() || !validSlot(l)) return;
  for (CacheEntry& e : c.entries)
    if (e.keyframe && e.slot == l && e.key->strokes.sameList(d.Strokes) && e.key->strokes.size() == n &&
        e.key->W == d.W && e.key->H == d.H && e.key->last == d.Strokes[n - 1]) {
      e.used = ++c.clock;
      return;
    }
  CacheEntry e;
  e.key = keyOf(n);
  e.slot = l;
  e.grids = std::move(grids);
  e.keyframe = true;
  e.used = ++c.clock;
  c.entries.push_back(std::move(e));
}

void recycle(ImageRef im) {
  auto& spares = layerCache.spares;
  if (!im || im.use_count() != 1) return;
  if (spares.size() == kSpares) spares.erase(spares.begin());
  spares.push_back(std::move(im));
}

ImageRef takeSpare(int w, int h) {
  auto& spares = layerCache.spares;
  for (auto it = spares.rbegin(); it != spares.rend(); ++it)
    if ((*it)->w == w && (*it)->h == h) {
      ImageRef im = std::move(*it);
      spares.erase(std::next(it).base());
      return im;
    }
  return nullptr;
}

ImageRef imageToFill(int w, int h) {
  ImageRef im = takeSpare(w, h);
  return im ? im : std::make_shared<Image>(w, h);
}

void trimCache() {
  evictKeyframesUntil(layerCache.budget / 4 * 3);
  evictUntil(layerCache.budget);
}

void setCacheBudget(size_t bytes) {
  layerCache.budget = bytes;
  trimCache();
}

void markShown() {
  // During the process replay the images show a part of the page only.
  if (engine.replay) return;
  KeyRef key = keyNow();
  for (int l = 0; l < kSlots; l++) mark(l, key);
}

namespace {
// The slot's images as an entry: copies when `copy` is set or someone else
// holds them (a page walk or the process replay may put them back and draw
// on them), else the images themselves.
std::array<ConstImageRef, kFrames> entryFrames(const FrameSet& fr, bool copy) {
  for (const auto& f : fr) copy = copy || (f && f.use_count() > 1);
  std::array<ConstImageRef, kFrames> out{};
  for (int f = 0; f < kFrames; f++) {
    const ImageRef& im = fr[size_t(f)];
    if (!im || !copy) {
      out[size_t(f)] = im;
    } else if (ImageRef spare = takeSpare(im->w, im->h)) {
      std::memcpy(spare->px.data(), im->px.data(), im->px.size());
      out[size_t(f)] = std::move(spare);
    } else {
      out[size_t(f)] = std::make_shared<const Image>(*im);
    }
  }
  return out;
}

// Keeps slot l's images under their key when they are a known replay and
// the entry fits, then forgets what they replay.
void keepSlot(int64_t l, bool copy) {
  if (!validSlot(l)) return;
  if (stillShown(int(l))) {
    const FrameSet& fr = engine.layers[size_t(l)];
    size_t bytes = 0;
    for (const auto& f : fr)
      if (f) bytes += f->px.size();
    if (bytes > 0 && bytes <= layerCache.budget / 4) keep(layerCache.shown[size_t(l)], int(l), entryFrames(fr, copy));
  }
  forget(int(l));
}
}  // namespace

void touchSlot(int64_t l) { keepSlot(l, true); }

void retireSlot(int64_t l) { keepSlot(l, false); }

void settleSlot(int64_t l) {
  if (!validSlot(l)) return;
  // A stroke being drawn still changes in place: its images are no replay yet.
  if (engine.stroke || engine.replay) return forget(int(l));
  mark(int(l), keyNow());
}

long long covered(const PageKey& k, int l, const SlotStrokes& strokes, size_t agreed) {
  const Doc& d = engine.doc;
  if (k.W != d.W || k.H != d.H) return -1;
  const auto& T = d.Strokes;
  size_t n = k.strokes.size();
  if (!k.strokes.sameList(T) && n <= agreed) {
    // Another list whose first strokes are the page's: as good as the same.
    if (n > 0 && !(T[n - 1] == k.last)) return -1;
    return std::lower_bound(strokes.begin(), strokes.end(), uint32_t(n)) - strokes.begin();
  }
  if (k.strokes.sameList(T)) {
    if (n <= T.size()) {
      if (n > 0 && !(T[n - 1] == k.last)) return -1;
      return std::lower_bound(strokes.begin(), strokes.end(), uint32_t(n)) - strokes.begin();
    }
    for (size_t i = T.size(); i < n; i++)
      if (k.strokes[i].Layer == l) return -1;
    return (long long)strokes.size();
  }
  const SlotStrokes& mine = slotOf(k, l);
  if (mine.size() > strokes.size()) return -1;
  // Newest first: edits change the last strokes, so a key of another state
  // is told apart at once.
  for (size_t i = mine.size(); i-- > 0;)
    if (!(k.strokes[mine[i]] == T[strokes[i]])) return -1;
  return (long long)mine.size();
}

bool shownIs(int l, const SlotStrokes& strokes) {
  return stillShown(l) && covered(*layerCache.shown[size_t(l)], l, strokes) == (long long)strokes.size();
}

ListAgreements listAgreements() {
  const auto& T = engine.doc.Strokes;
  ListAgreements longest;  // list, its longest key
  for (const CacheEntry& e : layerCache.entries) {
    if (e.key->strokes.sameList(T) || e.key->strokes.isNull()) continue;
    const void* list = e.key->strokes.buf.get();
    auto it = std::find_if(longest.begin(), longest.end(), [&](const auto& a) { return a.first == list; });
    if (it == longest.end()) longest.push_back({list, e.key->strokes.size()});
    else it->second = std::max(it->second, e.key->strokes.size());
  }
  for (auto& [list, n] : longest) {
    const std::vector<Stroke>& other = *static_cast<const std::vector<Stroke>*>(list);
    size_t i = 0, end = std::min({n, T.size(), other.size()});
    while (i < end && other[i] == T[i]) i++;
    n = i;
  }
  return longest;
}

const CacheEntry* bestBase(int l, const SlotStrokes& strokes, const ListAgreements& agreed, size_t& count) {
  CacheEntry* best = nullptr;
  long long most = -1;
  for (CacheEntry& e : layerCache.entries) {
    if (e.slot != l) continue;
    size_t common = 0;
    for (const auto& [list, n] : agreed)
      if (list == e.key->strokes.buf.get()) common = n;
    long long c = covered(*e.key, l, strokes, common);
    if (c > most || (c == most && best && e.used > best->used)) {
      most = c;
      best = &e;
    }
  }
  if (!best || most < 0) return nullptr;
  best->used = ++layerCache.clock;
  count = size_t(most);
  return best;
}

}  // namespace tarn
