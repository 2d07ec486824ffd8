#include "engine/replay.h"

#include <algorithm>
#include <cstring>

#include "codec/codec.h"
#include "engine/caption.h"
#include "engine/engine_state.h"
#include "engine/pen.h"
#include "engine/raster.h"
#include "engine/replay_jobs.h"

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
    for (int x = 0; x < cw; x++) dst[x] = src[size_t(x) * 4 + 3];
  }
  return m;
}

void prepare(const Stroke& s) {
  if (!slotOk(s.Layer)) return;
  FrameSet& fr = engine.layers[size_t(s.Layer)];
  if (!fr[0]) fr[0] = blankFrame();
  if (s.Wiggle == 0 || fr[1]) return;
  for (int f = 1; f < kFrames; f++) fr[f] = std::make_shared<Image>(*fr[0]);
}

void paint(const Stroke& s) {
  if (!slotOk(s.Layer)) return;
  FrameSet& fr = engine.layers[size_t(s.Layer)];
  switch (kindOf(s)) {
    case StrokeKind::text:
      textStamp(s);
      return;
    case StrokeKind::frameSet: {
      const Bytes* entries[4] = {&s.Raster, &s.Variants[0], &s.Variants[1], &s.Variants[2]};
      for (int i = 0; i < kFrames; i++)
        if (auto im = decode(*entries[i])) fr[i] = pageSized(*im);
      return;
    }
    case StrokeKind::raster: {
      auto im = decode(s.Raster);
      if (!im) return;
      prepare(s);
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
          int64_t x0 = std::max<int64_t>(0, std::min(r.X, r.End)), x1 = std::min<int64_t>(f->w, std::max(r.X, r.End));
          uint8_t* px = f->row(int(r.Y));
          for (int64_t x = x0; x < x1; x++) std::memcpy(px + x * 4, c, 4);
        }
      }
      return;
    }
    case StrokeKind::pen: {
      Pen pen;
      Stroke copy = s;
      if (!copy.stencil && !copy.Restrict.empty()) copy.stencil = readStencil(copy.Restrict);
      for (const P& p : s.Points) add(pen, copy, p);
      return;
    }
  }
}

void rebuild(int64_t l) {
  if (!slotOk(l)) return;
  std::vector<LayerJob> jobs(1);
  jobs[0].slot = int(l);
  const auto& strokes = engine.doc.Strokes;
  for (uint32_t i = 0; i < strokes.size(); i++)
    if (strokes[i].Layer == l) jobs[0].strokes.push_back(i);
  runJobs(jobs);
  engine.layers[size_t(l)] = jobs[0].frames;
}

void replayAll() {
  std::vector<LayerJob> jobs(kSlots);
  for (int l = 0; l < kSlots; l++) jobs[size_t(l)].slot = l;
  const auto& strokes = engine.doc.Strokes;
  for (uint32_t i = 0; i < strokes.size(); i++)
    if (slotOk(strokes[i].Layer)) jobs[size_t(strokes[i].Layer)].strokes.push_back(i);
  std::erase_if(jobs, [](const LayerJob& j) { return j.strokes.empty(); });
  for (auto& f : engine.layers) f.fill(nullptr);
  runJobs(jobs);
  for (LayerJob& j : jobs) engine.layers[size_t(j.slot)] = std::move(j.frames);
}

void setbase(const Image& im) {
  Doc& d = engine.doc;
  auto b = std::make_shared<Image>(int(d.W), int(d.H));
  if (im.w > 0 && im.h > 0) {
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
    m = im ? alphaMask(*im) : std::make_shared<Mask>(int(engine.doc.W), int(engine.doc.H));
  }
  return m;
}

}  // namespace tarn
