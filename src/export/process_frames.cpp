/*
 * Replays the current page's strokes and turns up to 61 stages of it into an indexed-colour GIF.
 * For each stage processGIF advances the engine's replay, renders the page, scales it into the
 * rectangle from processGeometry, draws the overlays and maps the pixels to one shared palette.
 * The delays from processDelays are attached once all frames exist. cursorStamp reads the shared
 * replay state, so it has to run before the next advance.
 */
#include "export/process_frames.h"

#include <algorithm>

#include "codec/gif_anim.h"
#include "export/gif_encode.h"
#include "engine/compose.h"
#include "engine/engine_state.h"
#include "engine/palette.h"
#include "engine/placement.h"
#include "engine/process_replay.h"
#include "engine/raster.h"
#include "project/pages.h"

namespace tarn {

namespace {

constexpr int kMaxFrames = 60;  // frames after the first
// The interface palette's navy, white and dark.
constexpr RGBA kNavy{7, 22, 108, 255};
constexpr RGBA kWhite{255, 255, 255, 255};
constexpr RGBA kDark{16, 16, 26, 255};

void setPixel(Image& im, int x, int y, RGBA c) {
  if (x >= 0 && y >= 0 && x < im.w && y < im.h) im.set(x, y, c);
}

// The first 210 Plan 9 colours, the paper, the swatches, then the inks of
// the strokes while there is room; duplicates are kept.
std::vector<RGBA> processPalette() {
  std::vector<RGBA> p(plan9().begin(), plan9().begin() + 210);
  p.push_back(engine.doc.Paper);
  p.insert(p.end(), engine.colors.begin(), engine.colors.end());
  for (const Stroke& s : engine.doc.Strokes) {
    // A GIF colour table holds at most 256 entries; inks that find no room are shown by their
    // nearest palette colour.
    if (p.size() >= 256) break;
    p.push_back(s.Ink);
  }
  return p;
}

}  // namespace

ProcessGeometry processGeometry(int64_t W, int64_t H, int shape) {
  ProcessGeometry g;
  if (shape == 0) {
    // Keeps the page's proportions and never enlarges: 2048 x 1024 becomes 640 x 320, while a page
    // within 640 a side keeps its size.
    const double z = std::min(1.0, 640.0 / double(std::max(W, H)));
    g.w = int(double(W) * z), g.h = int(double(H) * z);
    g.page = {0, 0, g.w, g.h};
    return g;
  }
  g.w = shape == 2 ? 360 : 640;
  g.h = shape == 2 || shape == 3 ? 640 : 360;
  // The smaller ratio makes the whole page fit, centred: 1024 x 1024 in a 640 x 360 frame becomes
  // 360 x 360 at x 140, y 0.
  const double s = std::min(double(g.w) / double(W), double(g.h) / double(H));
  const int pw = int(double(W) * s), ph = int(double(H) * s);
  const int x = (g.w - pw) / 2, y = (g.h - ph) / 2;
  g.page = {x, y, x + pw, y + ph};
  return g;
}

std::vector<int> processDelays(int64_t count, const ProcessOptions& o) {
  const int speed = std::max(1, o.speed);
  // Speed 1 gives 12 hundredths and speed 2 gives 6; from speed 3 on the floor of 5 holds.
  std::vector<int> d(size_t(count + 1), std::max(12 / speed, 5));
  // A set duration in seconds overrides the speed: 6 seconds over 60 steps is 10 hundredths each,
  // and never less than 2.
  if (o.duration > 0)
    for (int& v : d) v = int(std::max<int64_t>(int64_t(o.duration) * 100 / std::max<int64_t>(1, count), 2));
  // The hold is in tenths of a second, so 15 becomes 150. It replaces the last delay before the
  // end caption's minimum of 110 is applied, so a longer hold survives.
  d.back() = o.hold * 10;
  if (o.filmTitle) d.front() = 110;
  if (o.filmEnd) d.back() = std::max(d.back(), 110);
  return d;
}

void cursorStamp(Image& im, IRect r) {
  const Doc& d = engine.doc;
  const ReplayState& rs = replayState;
  // At a stroke boundary (sub 0) the pen rests on the stroke just finished; otherwise it is inside
  // stroke pos. Before the first stroke k is -1 and no cross is drawn.
  const int64_t k = rs.sub == 0 ? rs.pos - 1 : rs.pos;
  if (k < 0 || k >= int64_t(d.Strokes.size())) return;
  const Stroke& s = d.Strokes[size_t(k)];
  const int64_t len = replaySamples(s);
  if (len == 0 || s.Layer < 0 || s.Layer >= kSlots || d.Hidden[size_t(s.Layer)] || d.Skip[size_t(s.Layer)]) return;
  // With 10 samples, sub 3 gives index 2 and sub 0 wraps to index 9, the finished stroke's last
  // sample.
  const P& p = s.Points[size_t((len + rs.sub - 1) % len)];
  const IRect box = bounds(d.Place[size_t(s.Layer)], d.W, d.H);
  // The point goes first through its layer's placement on the page, then from page to frame
  // pixels.
  const double px = p.X * box.dx() / double(d.W) + box.x0, py = p.Y * box.dy() / double(d.H) + box.y0;
  const int x = r.x0 + int(r.dx() * px / double(d.W)), y = r.y0 + int(r.dy() * py / double(d.H));
  // White goes down first, one pixel off, so the navy cross stays on top and is visible on dark
  // and light pictures.
  for (int i = -5; i <= 5; i++) {
    setPixel(im, x + i, y + 1, kWhite);
    setPixel(im, x + 1, y + i, kWhite);
  }
  for (int i = -5; i <= 5; i++) {
    setPixel(im, x + i, y, kNavy);
    setPixel(im, x, y + i, kNavy);
  }
}

void captionFrame(Image& im, std::string_view s, const OverlayText& t) {
  if (!t.width || !t.draw) return;
  const int x = (im.w - t.width(s)) / 2, y = im.h / 2;
  t.draw(im, x, y, s, kWhite);
  t.draw(im, x - 1, y - 1, s, kNavy);
}

void stamp(Image& im, const ProcessOptions& o, const OverlayText& t) {
  if (!o.mark || !t.width || !t.draw) return;
  const std::string& text = o.signature.empty() ? std::string("Tarn Paint") : o.signature;
  const int tw = t.width(text);
  // Corner 0 is bottom right, 1 bottom left, 2 top right and 3 top left.
  const bool left = o.corner % 2 == 1, bottom = o.corner < 2;
  const int x = left ? 6 : std::max(1, im.w - tw - 9);
  const int y = bottom ? im.h - 9 : 15;
  t.draw(im, x + 1, y + 1, text, kDark);
  t.draw(im, x, y, text, kWhite);
}

Err processGIF(ByteVec& out, const ProcessOptions& o, const OverlayText& t) {
  Doc& d = engine.doc;
  if (d.Strokes.empty()) return "Aún no hay trazos";
  if (!engine.replay) beginReplay();
  const int64_t n = replayUnits(d);
  const int64_t count = std::min<int64_t>(n, kMaxFrames);
  const ProcessGeometry g = processGeometry(d.W, d.H, o.recordingShape);

  codec::GifAnimation a;
  a.w = g.w, a.h = g.h;
  NearestColour nearest(processPalette());
  Image page(int(d.W), int(d.H)), frame(g.w, g.h);
  const std::vector<int> delays = processDelays(count, o);
  for (int64_t j = 0; j <= count; j++) {
    // Advancing by differences of rounded totals loses no units: with 100 units in 60 steps the
    // first two advance by 1 and 2, and the last step ends at 100.
    if (j > 0) advance(unitsAtFrame(n, j, count) - unitsAtFrame(n, j - 1, count));
    render(page, 0);
    // Clears the previous frame and its overlays, and gives the bars around the page the paper
    // colour.
    fill(frame, d.Paper);
    scaleInto(frame, page, g.page);
    // Overlays are drawn after scaling, so their size does not depend on the page's.
    if (o.filmCursor) cursorStamp(frame, g.page);
    if (o.filmTitle && j == 0) captionFrame(frame, book.bookName, t);
    if (o.filmEnd && j == count) captionFrame(frame, o.signature.empty() ? "Tarn Paint" : o.signature, t);
    stamp(frame, o, t);
    codec::GifFrame f;
    f.index.resize(size_t(g.w) * size_t(g.h));
    nearest.indices(frame.px.data(), f.index.size(), f.index.data());
    a.frames.push_back(std::move(f));
  }
  if (o.reverse) std::reverse(a.frames.begin(), a.frames.end());
  // Delays belong to positions in the finished film, so they are set after the reversal and the
  // hold stays on the last frame shown.
  for (size_t i = 0; i < a.frames.size(); i++) a.frames[i].delay = delays[i];
  a.palette = std::move(nearest.palette);
  // Ends the replay before encoding, so an encoder error also returns with it finished.
  finishReplay();
  auto gif = encodeGif(a);
  if (!gif) return gif.error();
  out.insert(out.end(), gif->begin(), gif->end());
  return {};
}

}  // namespace tarn
