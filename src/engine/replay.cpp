/*
 * Turns the strokes of the page into the frame images each slot holds, either one stroke at a time
 * or as a rebuild of whole slots. A rebuild sorts stroke indices by slot, takes a cached starting
 * state where there is one, copies its frames, lets runJobs replay the remaining strokes and moves
 * the finished images into engine.layers. Around this sit the decoders for stencils, layer masks
 * and the base image, which keep their results in engine. Image sizes come from engine.doc, so the
 * page size must be set first.
 */
#include "engine/replay.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "codec/codec.h"
#include "engine/caption.h"
#include "engine/engine_state.h"
#include "engine/pen.h"
#include "engine/raster.h"
#include "engine/layer_cache.h"
#include "engine/replay_jobs.h"
#include "engine/workers.h"

namespace tarn {

namespace {

ImageRef blankFrame() { return std::make_shared<Image>(int(engine.doc.W), int(engine.doc.H)); }

// A W x H copy of a decoded image placed at the origin (replacing).
ImageRef pageSized(const Image& im) {
  auto out = blankFrame();
  copyOnto(*out, im, 0, 0);
  return out;
}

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
  FrameSet& fr = engine.layers[size_t(s.Layer)];
  switch (kindOf(s)) {
    case StrokeKind::text:
      textStamp(s);
      return;
    case StrokeKind::frameSet: {
      const Bytes* entries[4] = {&s.Raster, &s.Variants[0], &s.Variants[1], &s.Variants[2]};
      // Entry i replaces frame i outright; one that doesn't decode leaves that frame as it was.
      for (int i = 0; i < kFrames; i++)
        if (auto im = decode(*entries[i])) fr[i] = pageSized(*im);
      return;
    }
    case StrokeKind::raster: {
      // Decoding comes before prepare(), so a raster that fails to decode creates no frames.
      auto im = decode(s.Raster);
      if (!im) return;
      prepare(s);
      // over() needs images of equal size; a raster that already matches the page is used without
      // a copy.
      ImageRef src = (im->w == engine.doc.W && im->h == engine.doc.H) ? nullptr : pageSized(*im);
      const Image& top = src ? *src : *im;
      for (auto& f : fr)
        if (f) over(*f, top);
      return;
    }
    case StrokeKind::fill: {
      prepare(s);
      const uint8_t c[4] = {s.Ink.R, s.Ink.G, s.Ink.B, s.Ink.A};
      for (auto& f : fr) {
        if (!f) continue;
        for (const Run& r : s.Runs) {
          if (r.Y < 0 || r.Y >= f->h) continue;
          // A run may be stored in either direction and its larger end is exclusive: X = 9, End =
          // 4 fills columns 4..8.
          int64_t x0 = std::max<int64_t>(0, std::min(r.X, r.End)), x1 = std::min<int64_t>(f->w, std::max(r.X, r.End));
          uint8_t* px = f->row(int(r.Y));
          // The ink overwrites all four channels instead of blending, so a transparent ink clears
          // the run.
          for (int64_t x = x0; x < x1; x++) std::memcpy(px + x * 4, c, 4);
        }
      }
      return;
    }
    case StrokeKind::pen: {
      Pen pen;
      Stroke copy = s;
      // The stencil is decoded once, onto a copy of the stroke, before the loop hands that copy to
      // add() for each point.
      if (!copy.stencil && !copy.Restrict.empty()) copy.stencil = readStencil(copy.Restrict);
      for (const P& p : s.Points) add(pen, copy, p);
      return;
    }
  }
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

// Rebuilds the given slots of the page, each from the cached state that
// replays most of its strokes, and leaves every other slot as it is.
void rebuildSlots(const std::vector<int>& slots, const std::vector<SlotStrokes>& bySlot) {
  std::vector<LayerJob> jobs;
  std::vector<std::array<ConstImageRef, kFrames>> bases;
  for (int l : slots) {
    const SlotStrokes& all = bySlot[size_t(l)];
    retireSlot(l);
    size_t from = 0;
    const CacheEntry* e = all.empty() ? nullptr : bestBase(l, all, from);
    LayerJob j;
    j.slot = l;
    // from counts the strokes the cached state already contains: with from = 7 of 10 strokes, only
    // the last three are replayed.
    j.strokes.assign(all.begin() + std::ptrdiff_t(from), all.end());
    jobs.push_back(std::move(j));
    bases.push_back(e ? e->frames : std::array<ConstImageRef, kFrames>{});
  }
  // Index i packs job and frame: with four frames, i = 6 is job 1, frame 2. The pixels are copied
  // because the job draws into its images while the cached ones must stay unchanged.
  parallelFor(jobs.size() * kFrames, [&](size_t i) {
    if (const auto& b = bases[i / kFrames][i % kFrames]) jobs[i / kFrames].frames[i % kFrames] = std::make_shared<Image>(*b);
  });
  Progress progress;
  // Passed by reference, since std::function would otherwise hold a copy whose shown flag the
  // destructor of progress never sees.
  runJobs(jobs, std::ref(progress));
  for (LayerJob& j : jobs) {
    engine.layers[size_t(j.slot)] = std::move(j.frames);
    settleSlot(j.slot);
  }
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
