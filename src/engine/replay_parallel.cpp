#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "engine/caption.h"
#include "engine/dab.h"
#include "engine/over_kernel.h"
#include "engine/pen.h"
#include "engine/raster.h"
#include "engine/replay.h"
#include "engine/replay_jobs.h"
#include "engine/workers.h"

namespace tarn {

namespace {

// A chunk holds at most about this many dabs (40 bytes each) and this many
// bytes of decoded payloads, besides one stroke that alone is larger. A pen
// stroke with more dabs than a chunk is painted in parts of that many.
constexpr size_t kChunkDabs = size_t(1) << 19;
constexpr size_t kChunkBytes = size_t(128) << 20;
// Band heights are multiples of 8 rows, so hard-pixel blocks never straddle
// two bands and the row kernels meet pixels in the same groups as over a
// whole image; each band also holds whole keyframe tiles.
constexpr int kBandAlign = 8;
static_assert(kBandAlign % kTileH == 0);
// Fewer dabs than this (an image payload counts as this many) are painted
// in one band.
constexpr size_t kSmallWork = 2048;

constexpr uint8_t bit(int f) { return uint8_t(1u << f); }

// One stroke of a job, in the order of the page.
struct Entry {
  const Stroke* s = nullptr;
  uint32_t job = 0;
  int key = -1;  // the job's keyframe taken after this stroke
};

// One stroke of a chunk, with everything its bands need decided beforehand.
struct Step {
  const Stroke* s = nullptr;
  uint32_t job = 0;
  int key = -1;
  StrokeKind kind = StrokeKind::pen;
  bool copyFrames = false;  // frames 1..3 become copies of frame 0 before drawing
  bool last = true;         // pen strokes painted in parts: this part is the last
  uint8_t targets = 0;      // raster, fill and text: the frame images drawn on
  int frames = 0;           // pen: frame images the path draws on
  std::array<ConstImageRef, kFrames> payload{};  // decoded, page-sized
  std::shared_ptr<const CaptionCoverage> caption;
  std::shared_ptr<const Stroke> restricted;      // pen: copy carrying its decoded stencil
  int stencil = -1;                              // index into the chunk's stencil table
  std::vector<PathDab> dabs;
  int lo = 1 << 30, hi = -(1 << 30);             // rows the dabs may change
  // The dabs each band of the chunk meets, in order: band b's are
  // inBand[firstOf[b]] .. inBand[firstOf[b + 1]].
  std::vector<uint32_t> firstOf, inBand;
};

ConstImageRef pageSized(Image im, int w, int h) {
  if (im.w == w && im.h == h) return std::make_shared<const Image>(std::move(im));
  auto out = std::make_shared<Image>(w, h);
  copyOnto(*out, im, 0, 0);
  return out;
}

// Dabs a pen stroke may make, for sizing chunks: sub-steps of the path, a
// few dabs each, on every frame a wobbling stroke draws.
size_t dabEstimate(const Stroke& s, int64_t w, int64_t h) {
  if (kindOf(s) != StrokeKind::pen) return 0;
  size_t n = 0;
  P a{};
  bool first = true;
  for (const P& raw : s.Points) {
    P p = withinReach(raw, w, h);
    double d = first ? 0 : std::hypot(p.X - a.X, p.Y - a.Y);
    n += size_t(std::max(1.0, std::ceil(d / 1.7)));
    a = p;
    first = false;
  }
  return n * 3 * (s.Wiggle != 0 ? kFrames : 1);
}

size_t payloadEstimate(const Stroke& s, size_t page) {
  switch (kindOf(s)) {
    case StrokeKind::frameSet: return kFrames * page;
    case StrokeKind::raster: return page;
    case StrokeKind::pen: return s.Restrict.empty() ? 0 : page / 4;
    default: return 0;
  }
}

int framesInUse(uint8_t have) {
  int n = 1;
  while (n < kFrames && (have & bit(n))) n++;
  return n;
}

struct Runner {
  std::vector<LayerJob>& jobs;
  int W, H;
  std::vector<uint8_t> have;  // per job: frame images that exist (bit f)

  // Frame 0 exists; a wobbling stroke copies it to frames 1..3.
  void prepare(Step& st, std::vector<std::pair<uint32_t, int>>& make) {
    uint8_t& h = have[st.job];
    auto need = [&](int f) {
      if (!(h & bit(f))) make.push_back({st.job, f});
      h |= bit(f);
    };
    need(0);
    if (st.s->Wiggle == 0 || (h & bit(1))) return;
    st.copyFrames = true;
    for (int f = 1; f < kFrames; f++) need(f);
  }

  void decodePayloads(std::vector<Step>& steps) {
    // Strokes drawn in one selection share its bytes: each distinct stencil
    // is decoded once.
    std::vector<const Bytes*> table;
    std::unordered_map<const void*, int> seen;
    for (Step& st : steps)
      if (st.kind == StrokeKind::pen && !st.s->stencil && !st.s->Restrict.empty()) {
        auto [it, fresh] = seen.try_emplace(st.s->Restrict.ref.get(), int(table.size()));
        if (fresh) table.push_back(&st.s->Restrict);
        st.stencil = it->second;
      }
    std::vector<MaskRef> masks(table.size());
    size_t n = steps.size();
    parallelFor(n + table.size(), [&](size_t i) {
      if (i >= n) {
        if (auto im = decode(*table[i - n])) masks[i - n] = alphaMask(*im, W, H);
        return;
      }
      Step& st = steps[i];
      if (st.kind == StrokeKind::raster) {
        if (auto im = decode(st.s->Raster)) st.payload[0] = pageSized(std::move(*im), W, H);
      } else if (st.kind == StrokeKind::frameSet) {
        const Bytes* entries[kFrames] = {&st.s->Raster, &st.s->Variants[0], &st.s->Variants[1], &st.s->Variants[2]};
        for (int f = 0; f < kFrames; f++)
          if (auto im = decode(*entries[f])) st.payload[size_t(f)] = pageSized(std::move(*im), W, H);
      } else if (st.kind == StrokeKind::text) {
        st.caption = std::make_shared<const CaptionCoverage>(rasterCaption(*st.s));
      }
    });
    for (Step& st : steps)
      if (st.stencil >= 0 && masks[size_t(st.stencil)]) {
        auto c = std::make_shared<Stroke>(*st.s);
        c->stencil = masks[size_t(st.stencil)];
        st.restricted = std::move(c);
      }
  }

  // Which frame images each stroke makes and draws on, in stroke order, and
  // the grids of the keyframes taken after them.
  void decideFrames(std::vector<Step>& steps) {
    std::vector<std::pair<uint32_t, int>> make;
    for (Step& st : steps) {
      switch (st.kind) {
        case StrokeKind::frameSet:
          for (int f = 0; f < kFrames; f++)
            if (st.payload[size_t(f)]) {
              if (!(have[st.job] & bit(f))) make.push_back({st.job, f});
              have[st.job] |= bit(f);
            }
          break;
        case StrokeKind::raster:
          if (!st.payload[0]) break;
          prepare(st, make);
          st.targets = have[st.job];
          break;
        case StrokeKind::fill:
        case StrokeKind::text:
          prepare(st, make);
          st.targets = have[st.job];
          break;
        case StrokeKind::pen:
          if (st.s->Points.empty()) break;
          prepare(st, make);
          st.frames = framesInUse(have[st.job]);
          break;
      }
      if (st.key >= 0)
        for (int f = 0; f < kFrames; f++)
          if (have[st.job] & bit(f)) jobs[st.job].keys[size_t(st.key)].grids[size_t(f)] = std::make_shared<TileGrid>(W, H);
    }
    parallelFor(make.size(), [&](size_t i) {
      jobs[make[i].first].frames[size_t(make[i].second)] = std::make_shared<Image>(W, H);
    });
  }

  // Appends the dabs of the path to p that can reach the page.
  void walkTo(Step& st, Pen& t, const P& p) const {
    size_t from = st.dabs.size();
    pathDabs(t, *st.s, p, st.frames, st.dabs);
    auto off = [&](const PathDab& d) { return d.hi < 0 || d.lo >= H; };
    st.dabs.erase(std::remove_if(st.dabs.begin() + std::ptrdiff_t(from), st.dabs.end(), off), st.dabs.end());
  }

  static void bound(Step& st) {
    st.lo = 1 << 30, st.hi = -(1 << 30);
    for (const PathDab& d : st.dabs) st.lo = std::min(st.lo, d.lo), st.hi = std::max(st.hi, d.hi);
  }

  void walkPaths(std::vector<Step>& steps) {
    parallelFor(steps.size(), [&](size_t i) {
      Step& st = steps[i];
      if (st.frames == 0) return;
      Pen t;
      for (const P& p : st.s->Points) walkTo(st, t, p);
      bound(st);
    });
  }

  // Sorts each pen step's dabs into the bands of `rows` rows they reach,
  // keeping their order, so that a band reads only its own.
  void sortIntoBands(std::vector<Step>& steps, int bands, int rows) const {
    parallelFor(steps.size(), [&](size_t i) {
      Step& st = steps[i];
      if (st.dabs.empty()) return;
      auto first = [&](const PathDab& d) { return std::clamp(d.lo, 0, H - 1) / rows; };
      auto last = [&](const PathDab& d) { return std::clamp(d.hi, 0, H - 1) / rows; };
      st.firstOf.assign(size_t(bands) + 1, 0);
      for (const PathDab& d : st.dabs)
        for (int b = first(d); b <= last(d); b++) st.firstOf[size_t(b) + 1]++;
      for (int b = 0; b < bands; b++) st.firstOf[size_t(b) + 1] += st.firstOf[size_t(b)];
      st.inBand.resize(st.firstOf[size_t(bands)]);
      std::vector<uint32_t> at(st.firstOf.begin(), st.firstOf.end() - 1);
      for (uint32_t k = 0; k < st.dabs.size(); k++)
        for (int b = first(st.dabs[k]); b <= last(st.dabs[k]); b++) st.inBand[at[size_t(b)]++] = k;
    });
  }

  void paintBand(const Step& st, FrameSet& fr, int band, int y0, int y1) const {
    const size_t bytes = size_t(W) * 4 * size_t(y1 - y0);
    if (st.copyFrames)
      for (int f = 1; f < kFrames; f++) std::memcpy(fr[size_t(f)]->row(y0), fr[0]->row(y0), bytes);
    switch (st.kind) {
      case StrokeKind::frameSet:
        for (int f = 0; f < kFrames; f++)
          if (st.payload[size_t(f)]) std::memcpy(fr[size_t(f)]->row(y0), st.payload[size_t(f)]->row(y0), bytes);
        return;
      case StrokeKind::raster:
        if (!st.payload[0]) return;
        for (int f = 0; f < kFrames; f++)
          if (st.targets & bit(f)) overSpan(fr[size_t(f)]->row(y0), st.payload[0]->row(y0), size_t(W) * size_t(y1 - y0));
        return;
      case StrokeKind::fill: {
        const uint8_t c[4] = {st.s->Ink.R, st.s->Ink.G, st.s->Ink.B, st.s->Ink.A};
        for (int f = 0; f < kFrames; f++) {
          if (!(st.targets & bit(f))) continue;
          Image& im = *fr[size_t(f)];
          for (const tarn::Run& r : st.s->Runs) {
            if (r.Y < y0 || r.Y >= y1) continue;
            int64_t x0 = std::max<int64_t>(0, std::min(r.X, r.End)), x1 = std::min<int64_t>(W, std::max(r.X, r.End));
            uint8_t* px = im.row(int(r.Y));
            for (int64_t x = x0; x < x1; x++) std::memcpy(px + x * 4, c, 4);
          }
        }
        return;
      }
      case StrokeKind::text:
        for (int f = 0; f < kFrames; f++)
          if (st.targets & bit(f)) drawCaption(*fr[size_t(f)], *st.caption, st.s->Ink, y0, y1);
        return;
      case StrokeKind::pen: {
        if (st.hi < y0 || st.lo >= y1) return;
        const Stroke& s = st.restricted ? *st.restricted : *st.s;
        const RowBand rows{y0, y1};
        for (uint32_t k = st.firstOf[size_t(band)]; k < st.firstOf[size_t(band) + 1]; k++) {
          const PathDab& d = st.dabs[st.inBand[k]];
          dot(*fr[size_t(d.frame)], s, d.x, d.y, d.v, rows);
        }
        return;
      }
    }
  }

  // The keyframe's tiles of rows [y0, y1), shared with the keyframe before.
  void capture(uint32_t j, int key, int y0, int y1) const {
    LayerJob& job = jobs[j];
    Keyframe& kf = job.keys[size_t(key)];
    for (int f = 0; f < kFrames; f++) {
      if (!kf.grids[size_t(f)]) continue;
      const TileGrid* prev = key > 0 ? job.keys[size_t(key) - 1].grids[size_t(f)].get() : job.baseGrids[size_t(f)].get();
      captureRows(*job.frames[size_t(f)], prev, *kf.grids[size_t(f)], y0, y1);
    }
  }

  void paintChunk(std::vector<Step>& steps) {
    std::vector<std::vector<uint32_t>> perJob(jobs.size());
    for (uint32_t i = 0; i < steps.size(); i++) perJob[steps[i].job].push_back(i);
    std::vector<uint32_t> active;
    for (uint32_t j = 0; j < jobs.size(); j++)
      if (!perJob[j].empty()) active.push_back(j);
    if (active.empty()) return;
    // Enough bands to keep every worker busy while some bands hold more ink
    // than others; one band on a single thread, or for a few small dabs,
    // which take less time than waking the workers.
    size_t work = 0;
    for (const Step& st : steps) work += st.kind == StrokeKind::pen ? st.dabs.size() : kSmallWork;
    int threads = workerCount();
    int bands = threads == 1 || work < kSmallWork
                    ? 1
                    : std::max(1, (threads * 4 + int(active.size()) - 1) / int(active.size()));
    int rows = (H + bands - 1) / bands;
    rows = std::max(kBandAlign, (rows + kBandAlign - 1) / kBandAlign * kBandAlign);
    bands = (H + rows - 1) / rows;
    sortIntoBands(steps, bands, rows);
    parallelFor(active.size() * size_t(bands), [&](size_t t) {
      uint32_t j = active[t / size_t(bands)];
      int y0 = int(t % size_t(bands)) * rows, y1 = std::min(H, y0 + rows);
      for (uint32_t i : perJob[j]) {
        const Step& st = steps[i];
        paintBand(st, jobs[j].frames, int(t % size_t(bands)), y0, y1);
        if (st.key >= 0 && st.last) capture(j, st.key, y0, y1);
      }
    });
  }

  // A pen stroke with more dabs than a chunk holds, walked on this thread
  // and painted a chunk's worth of dabs at a time.
  void paintLong(std::vector<Step>& steps) {
    Step& st = steps[0];
    Pen t;
    const auto& pts = st.s->Points;
    for (size_t i = 0; i < pts.size(); i++) {
      walkTo(st, t, pts[i]);
      st.last = i + 1 == pts.size();
      if (st.dabs.size() < kChunkDabs && !st.last) continue;
      bound(st);
      paintChunk(steps);
      st.dabs.clear();
      st.copyFrames = false;
    }
  }

  void run(const std::vector<Entry>& order, const std::function<void(double)>& progress) {
    for (uint32_t j = 0; j < jobs.size(); j++)
      for (int f = 0; f < kFrames; f++)
        if (jobs[j].frames[size_t(f)]) have[j] |= bit(f);
    const size_t page = size_t(W) * size_t(H) * 4;
    std::vector<size_t> dabsOf(order.size()), bytesOf(order.size());
    double total = 0, done = 0;
    for (size_t k = 0; k < order.size(); k++) {
      dabsOf[k] = dabEstimate(*order[k].s, W, H);
      bytesOf[k] = payloadEstimate(*order[k].s, page);
      total += double(dabsOf[k] + bytesOf[k] / 64 + 1);
    }
    for (size_t k = 0; k < order.size();) {
      std::vector<Step> steps;
      size_t dabs = 0, bytes = 0;
      for (; k < order.size(); k++) {
        const size_t nd = dabsOf[k], nb = bytesOf[k];
        if (!steps.empty() && (dabs + nd > kChunkDabs || bytes + nb > kChunkBytes)) break;
        dabs += nd;
        bytes += nb;
        done += double(nd + nb / 64 + 1);
        Step st;
        st.s = order[k].s;
        st.job = order[k].job;
        st.key = order[k].key;
        st.kind = kindOf(*st.s);
        steps.push_back(std::move(st));
      }
      decodePayloads(steps);
      decideFrames(steps);
      if (steps.size() == 1 && dabs > kChunkDabs && steps[0].frames > 0) {
        paintLong(steps);
      } else {
        walkPaths(steps);
        paintChunk(steps);
      }
      if (progress) progress(total > 0 ? done / total : 1);
    }
  }
};

uint64_t replayed = 0;

}  // namespace

uint64_t strokesReplayed() { return replayed; }

void runJobs(std::vector<LayerJob>& jobs, const std::function<void(double)>& progress) {
  const Doc& d = engine.doc;
  std::vector<std::pair<uint32_t, Entry>> order;  // by stroke index
  for (uint32_t j = 0; j < jobs.size(); j++) {
    const LayerJob& job = jobs[j];
    size_t key = 0;
    for (uint32_t i = 0; i < job.strokes.size(); i++) {
      Entry e{&d.Strokes[job.strokes[i]], j, -1};
      if (key < job.keys.size() && job.keys[key].after == i) e.key = int(key++);
      order.push_back({job.strokes[i], e});
    }
  }
  std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<Entry> entries;
  entries.reserve(order.size());
  for (const auto& o : order) entries.push_back(o.second);
  replayed += entries.size();
  Runner run{jobs, int(d.W), int(d.H), std::vector<uint8_t>(jobs.size(), 0)};
  run.run(entries, progress);
}

void runStroke(FrameSet& frames, const Stroke& s) {
  std::vector<LayerJob> jobs(1);
  jobs[0].slot = int(s.Layer);
  jobs[0].frames = std::move(frames);
  replayed++;
  Runner run{jobs, int(engine.doc.W), int(engine.doc.H), std::vector<uint8_t>(1, 0)};
  run.run({Entry{&s, 0, -1}}, {});
  frames = std::move(jobs[0].frames);
}

}  // namespace tarn
