#include "engine/replay.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "codec/codec.h"
#include "engine/engine_state.h"
#include "engine/raster.h"
#include "engine/layer_cache.h"
#include "engine/replay_jobs.h"
#include "engine/workers.h"

namespace tarn {

namespace {

ImageRef blankFrame() { return std::make_shared<Image>(int(engine.doc.W), int(engine.doc.H)); }

std::shared_ptr<Mask> alphaMask(const Image& im) { return alphaMask(im, int(engine.doc.W), int(engine.doc.H)); }

bool slotOk(int64_t l) { return l >= 0 && l < kSlots; }

}  // namespace

Result<Image> decode(std::span<const uint8_t> b) { return codec::decode(b); }

std::shared_ptr<Mask> alphaMask(const Image& im, int w, int h) {
  auto m = std::make_shared<Mask>(w, h);
  int cw = std::min(w, im.w), ch = std::min(h, im.h);
  for (int y = 0; y < ch; y++) {
    const uint8_t* src = im.row(y);
    uint8_t* dst = m->a.data() + size_t(y) * size_t(w);
    // Byte 3 of each four-byte pixel is its alpha.
    for (int x = 0; x < cw; x++) dst[x] = src[size_t(x) * 4 + 3];
  }
  return m;
}

void prepare(const Stroke& s) {
  if (!slotOk(s.Layer)) return;
  FrameSet& fr = engine.layers[size_t(s.Layer)];
  if (!fr[0]) fr[0] = blankFrame();
  if (s.Wiggle == 0 || fr[1]) return;
  // Frames 1..3 start as copies of frame 0, so that strokes drawn while the slot had a single
  // image appear in every frame once a wobbling stroke arrives.
  for (int f = 1; f < kFrames; f++) fr[f] = std::make_shared<Image>(*fr[0]);
}

void paint(const Stroke& s) {
  if (!slotOk(s.Layer)) return;
  touchSlot(s.Layer);
  runStroke(engine.layers[size_t(s.Layer)], s);
}

namespace {

std::function<void(double)> progressHook;
double progressAfter = kProgressAfter;

// Reports the share done of a rebuild expected to take longer than a
// moment, judged from the time its first chunks took.
struct Progress {
  std::chrono::steady_clock::time_point t0 = std::chrono::steady_clock::now();
  bool shown = false;
  void operator()(double done) {
    if (!progressHook || done <= 0) return;
    double spent = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    // spent / done estimates the total time: 0.1 s at a share of 0.2 predicts 0.5 s, above the
    // default 0.3, so reporting starts. Once shown, later calls skip this test.
    if (!shown && (done >= 1 || spent / done < progressAfter)) return;
    shown = true;
    progressHook(done);
  }
  ~Progress() {
    if (shown) progressHook(1);
  }
};

// The page's last strokes, which its undo history (40 steps) takes back one
// by one after opening it: a keyframe of each slot before each of them.
constexpr size_t kUndoReach = 40;

// The keyframes a replay of the jobs leaves: before each of the page's last
// strokes, and along each slot at its spacing, the latest as many as the
// budget can hold; none where the strokes after it are all replayed anyway.
// Keyframes after neighbouring strokes share all but the tiles one stroke
// changed.
void planKeyframes(std::vector<LayerJob>& jobs, const std::vector<size_t>& from,
                   const std::vector<SlotStrokes>& bySlot) {
  struct Candidate {
    uint32_t stroke, job, after;
  };
  const size_t total = engine.doc.Strokes.size();
  std::vector<Candidate> along, last;
  for (uint32_t j = 0; j < jobs.size(); j++) {
    const SlotStrokes& strokes = bySlot[size_t(jobs[j].slot)];
    const size_t n = strokes.size(), k = keyframeSpacing(n);
    for (size_t c = from[j] + 1; c < n; c++) {
      const Candidate here{strokes[c - 1], j, uint32_t(c - 1 - from[j])};
      if (strokes[c] + kUndoReach >= total) last.push_back(here);  // the state before an undone stroke
      else if (c % k == 0) along.push_back(here);
    }
  }
  std::sort(along.begin(), along.end(), [](const Candidate& a, const Candidate& b) { return a.stroke > b.stroke; });
  along.resize(std::min(along.size(), keyframesPerReplay(size_t(engine.doc.W) * size_t(engine.doc.H) * 4)));
  along.insert(along.end(), last.begin(), last.end());
  std::sort(along.begin(), along.end(), [](const Candidate& a, const Candidate& b) { return a.after < b.after; });
  for (const Candidate& c : along) jobs[c.job].keys.push_back({c.after, {}});
}

// Keeps the keyframes the jobs took, oldest strokes first, so the budget
// drops those first.
void keepKeyframes(const std::vector<LayerJob>& jobs) {
  struct Made {
    uint32_t stroke;
    int slot;
    const Keyframe* key;
  };
  std::vector<Made> made;
  for (const LayerJob& j : jobs)
    for (const Keyframe& k : j.keys) made.push_back({j.strokes[k.after], j.slot, &k});
  std::sort(made.begin(), made.end(), [](const Made& a, const Made& b) { return a.stroke < b.stroke; });
  for (const Made& m : made) {
    std::array<TileGridRef, kFrames> grids;
    for (int f = 0; f < kFrames; f++) grids[size_t(f)] = m.key->grids[size_t(f)];
    keepKeyframe(size_t(m.stroke) + 1, m.slot, std::move(grids));
  }
}

// The starting images of a job: copies of a cached entry's, restored from
// its tiles when it is a keyframe; the work is split by rows.
void startFrom(std::vector<LayerJob>& jobs, const std::vector<CacheEntry>& bases) {
  const int W = int(engine.doc.W), H = int(engine.doc.H);
  const int blocks = std::max(1, (H + 63) / 64);
  // A whole image without a spare to fill is copied at once (no zeroing
  // first); the rest are filled by rows.
  std::vector<std::pair<size_t, int>> copies;
  std::vector<uint8_t> copied(jobs.size() * kFrames, 0);
  for (size_t j = 0; j < jobs.size(); j++)
    for (int f = 0; f < kFrames; f++) {
      const ConstImageRef& whole = bases[j].frames[size_t(f)];
      if (!whole && !bases[j].grids[size_t(f)]) continue;
      ImageRef spare = whole ? takeSpare(W, H) : imageToFill(W, H);
      if (spare) {
        jobs[j].frames[size_t(f)] = std::move(spare);
      } else {
        copies.push_back({j, f});
        copied[j * kFrames + size_t(f)] = 1;
      }
    }
  parallelFor(copies.size(), [&](size_t i) {
    const auto [j, f] = copies[i];
    jobs[j].frames[size_t(f)] = std::make_shared<Image>(*bases[j].frames[size_t(f)]);
  });
  parallelFor(jobs.size() * kFrames * size_t(blocks), [&](size_t i) {
    const size_t j = i / (kFrames * size_t(blocks)), f = i / size_t(blocks) % kFrames;
    const int y0 = int(i % size_t(blocks)) * 64, y1 = std::min(H, y0 + 64);
    Image* out = jobs[j].frames[f].get();
    if (!out || copied[j * kFrames + f]) return;
    if (const auto& g = bases[j].grids[f]) restoreRows(*g, *out, y0, y1);
    else std::memcpy(out->row(y0), bases[j].frames[f]->row(y0), size_t(W) * 4 * size_t(y1 - y0));
  });
  for (size_t j = 0; j < jobs.size(); j++) jobs[j].baseGrids = bases[j].grids;
}

// Rebuilds the given slots of the page, each from the cached state that
// replays most of its strokes, and leaves every other slot as it is.
void rebuildSlots(const std::vector<int>& slots, const std::vector<SlotStrokes>& bySlot) {
  std::vector<LayerJob> jobs;
  std::vector<CacheEntry> bases;
  std::vector<size_t> from;
  const ListAgreements agreed = slots.empty() ? ListAgreements{} : listAgreements();
  for (int l : slots) {
    const SlotStrokes& all = bySlot[size_t(l)];
    retireSlot(l);
    size_t count = 0;
    const CacheEntry* e = all.empty() ? nullptr : bestBase(l, all, agreed, count);
    LayerJob j;
    j.slot = l;
    j.strokes.assign(all.begin() + std::ptrdiff_t(count), all.end());
    jobs.push_back(std::move(j));
    bases.push_back(e ? *e : CacheEntry{});
    from.push_back(count);
  }
  startFrom(jobs, bases);
  bases.clear();
  planKeyframes(jobs, from, bySlot);
  Progress progress;
  runJobs(jobs, std::ref(progress));
  for (LayerJob& j : jobs) {
    // The images replaced, when the cache did not keep them, serve the next rebuild.
    for (int f = 0; f < kFrames; f++) recycle(std::move(engine.layers[size_t(j.slot)][size_t(f)]));
    engine.layers[size_t(j.slot)] = std::move(j.frames);
    settleSlot(j.slot);
  }
  keepKeyframes(jobs);
  jobs.clear();
  trimCache();
}

// Indices come out ascending, the order LayerJob requires. A negative only collects every slot;
// strokes with a slot out of range are left out.
std::vector<SlotStrokes> strokesBySlot(int64_t only = -1) {
  std::vector<SlotStrokes> out(kSlots);
  const auto& strokes = engine.doc.Strokes;
  for (uint32_t i = 0; i < strokes.size(); i++) {
    int64_t l = strokes[i].Layer;
    if (slotOk(l) && (only < 0 || l == only)) out[size_t(l)].push_back(i);
  }
  return out;
}

}  // namespace

void setReplayProgress(std::function<void(double)> fn, double after) {
  progressHook = std::move(fn);
  progressAfter = after;
}

void rebuild(int64_t l) {
  if (!slotOk(l)) return;
  rebuildSlots({int(l)}, strokesBySlot(l));
}

void replayAll() {
  std::vector<SlotStrokes> bySlot = strokesBySlot();
  std::vector<int> changedSlots;
  for (int l = 0; l < kSlots; l++)
    if (!shownIs(l, bySlot[size_t(l)])) changedSlots.push_back(l);
  rebuildSlots(changedSlots, bySlot);
}

void setbase(const Image& im) {
  Doc& d = engine.doc;
  auto b = std::make_shared<Image>(int(d.W), int(d.H));
  if (im.w > 0 && im.h > 0) {
    // The smaller ratio keeps the whole image visible: 400 x 400 on an 800 x 600 page gives z =
    // 1.5, a 600 x 600 picture and ox = 100. An empty image skips this and leaves the base blank.
    double z = std::min(double(d.W) / im.w, double(d.H) / im.h);
    int dw = int(im.w * z), dh = int(im.h * z);
    int ox = (int(d.W) - dw) / 2, oy = (int(d.H) - dh) / 2;
    for (int y = 0; y < dh; y++) {
      int sy = std::min(im.h - 1, int(y / z));
      for (int x = 0; x < dw; x++) {
        int sx = std::min(im.w - 1, int(x / z));
        std::memcpy(b->at(x + ox, y + oy), im.at(sx, sy), 4);
      }
    }
  }
  d.Base = Bytes(codec::encodePng(*b));
  engine.base = std::move(b);
}

MaskRef readStencil(const Bytes& d) {
  if (d.empty()) return nullptr;
  auto& sel = engine.selection;
  const Doc& doc = engine.doc;
  // Comparing the size as well as the bytes forces a new decode after the page size changes.
  if (sel.lastStencil && sel.lastStencil->w == doc.W && sel.lastStencil->h == doc.H && d == sel.lastRestrict)
    return sel.lastStencil;
  auto im = decode(d);
  if (!im || im->w != doc.W || im->h != doc.H) return nullptr;
  sel.lastRestrict = d;
  sel.lastStencil = alphaMask(*im);
  return sel.lastStencil;
}

MaskRef layerMask(int l) {
  if (l < 0 || l >= kSlots || engine.doc.Mask[size_t(l)].empty()) return nullptr;
  MaskRef& m = engine.masks[size_t(l)];
  if (!m) {
    auto im = decode(engine.doc.Mask[size_t(l)]);
    // A mask that doesn't decode is stored as an all-zero one, so later calls don't decode it
    // again; null is kept for slots without mask bytes.
    m = im ? alphaMask(*im) : std::make_shared<Mask>(int(engine.doc.W), int(engine.doc.H));
  }
  return m;
}

}  // namespace tarn
