// The view transform between window pixels and page pixels, the canvas
// drawing with its cache, and the recomposition of the page.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/compose.h"
#include "engine/engine_state.h"
#include "engine/process_replay.h"
#include "engine/raster.h"
#include "engine/warp.h"
#include "ui/kit.h"
#include "ui/screen.h"
#include "ui/screen_state.h"

namespace tarn {

namespace {

// The sine and cosine of the view angle. When straight is set the view equals the page, so no
// turned copy is needed.
struct Turn {
  double s, c;
  bool straight;
};

Turn turn() {
  double t = viewTheta();
  return {std::sin(t), std::cos(t), screen.rotation == 0 && screen.angle == 0 && !screen.mirror};
}

// A rectangle wholly off the screen comes out empty or with negative extents, so callers test
// emptyRect before copying and clamp sizes before creating an image.
IRect clipToScreen(IRect r) {
  return {std::max(r.x0, 0), std::max(r.y0, 0), std::min(r.x1, kit.screen.w), std::min(r.y1, kit.screen.h)};
}

// An empty patch that the pen's growth (a min/max union) leaves as the first rectangle it adds.
constexpr IRect kNoPatch{1 << 30, 1 << 30, -(1 << 30), -(1 << 30)};

// Copies whole rows of four-byte pixels without clipping; both regions must already lie inside
// their images.
void copyRegion(Image& dst, const Image& src, IRect from, int dx, int dy) {
  for (int y = from.y0; y < from.y1; y++)
    std::memcpy(dst.at(dx, dy + y - from.y0), src.at(from.x0, y), size_t(from.dx()) * 4);
}

}  // namespace

double viewTheta() { return (90.0 * screen.rotation + screen.angle) * M_PI / 180.0; }

ViewSize sizeView() {
  Turn t = turn();
  double W = double(engine.doc.W), H = double(engine.doc.H);
  double as = std::abs(t.s), ac = std::abs(t.c);
  // The box that encloses the turned page: 800 x 600 at a quarter turn becomes 600 x 800. The
  // cosine there is tiny but not exactly zero, and the 1e-7 keeps such rounding noise from adding
  // an extra row or column.
  return {int(std::ceil(H * as + W * ac - 1e-7)), int(std::ceil(W * as + H * ac - 1e-7))};
}

// Walks the output pixels and looks up the page pixel behind each one, so turning leaves no holes.
// The result refers either to the page itself or to the shared screen.turned, which the next
// turned view overwrites.
const Image& view(const Image& page) {
  Turn t = turn();
  if (t.straight) return page;
  ViewSize v = sizeView();
  Image& out = screen.turned;
  if (out.w != v.w || out.h != v.h) out = Image(v.w, v.h);
  const double W = page.w, H = page.h;
  for (int y = 0; y < v.h; y++) {
    const double dy = y + 0.5 - v.h / 2.0;
    uint8_t* o = out.row(y);
    for (int x = 0; x < v.w; x++, o += 4) {
      const double dx = x + 0.5 - v.w / 2.0;
      const double a = dx * t.c + dy * t.s;
      const double u = screen.mirror ? W / 2 - a : W / 2 + a;
      const double vv = dy * t.c - dx * t.s + H / 2;
      // Tested before the conversion to int, which would turn -0.5 into 0 and smear the page edge
      // over the desk.
      if (u < 0 || vv < 0 || u >= W || vv >= H) {
        o[0] = desk.R, o[1] = desk.G, o[2] = desk.B, o[3] = desk.A;
      } else {
        std::memcpy(o, page.at(int(u), int(vv)), 4);
      }
    }
  }
  return out;
}

// The same mapping as in view, for one point in unscaled view pixels. Nothing is clamped, so the
// result can lie outside the page.
P inverse(double x, double y) {
  Turn t = turn();
  ViewSize v = sizeView();
  const double W = double(engine.doc.W), H = double(engine.doc.H);
  x -= v.w / 2.0;
  y -= v.h / 2.0;
  const double a = x * t.c + y * t.s;
  return {screen.mirror ? W / 2 - a : W / 2 + a, y * t.c - x * t.s + H / 2, 0};
}

// Reverses inverse, so the order matters: mirror about the page centre, turn, move to the view's
// centre, then scale and add the origin. For an unturned 100 x 100 page at scale 2 with origin
// (10,20), page point (30,40) gives (70,100).
Pt toScreen(double x, double y) {
  Turn t = turn();
  ViewSize v = sizeView();
  double xp = x - double(engine.doc.W) / 2, yp = y - double(engine.doc.H) / 2;
  if (screen.mirror) xp = -xp;
  return {screen.origin.X + int((xp * t.c - yp * t.s + v.w / 2.0) * screen.scale),
          screen.origin.Y + int((xp * t.s + yp * t.c + v.h / 2.0) * screen.scale)};
}

P windowToPage(double x, double y) {
  if (screen.scale <= 0) return {-1, -1, 0};  // no layout yet: outside every page
  return inverse((x - screen.origin.X) / screen.scale, (y - screen.origin.Y) / screen.scale);
}

void fitView() {
  screen.zoom = 0;
  screen.panX = screen.panY = 0;
}

double fitScale(ViewSize v, int sw, int sh, bool hidden) {
  int m = hidden ? 35 : 450;
  // The smaller ratio makes both sides fit. With a 1450 x 900 window, panels showing and an 800 x
  // 600 view, the ratios are 1.25 and 1.33, so the scale is 1.25.
  return std::min(std::max(sw - m, 100) / double(std::max(v.w, 1)), std::max(sh - 100, 100) / double(std::max(v.h, 1)));
}

// A replay frame: recomposited only where the replay painted since the
// composite showed an earlier state of it, when that gives the same pixels.
// While the replay paints ahead of what it shows, the composite stays.
void composeReplay(Image& c, int f) {
  ReplayState& r = replayState;
  const Doc& d = engine.doc;
  const bool same = c.w == int(d.W) && c.h == int(d.H) && screen.patchFrame == f && r.first != 0 &&
                    screen.replayShown >= r.first;
  // Returning here leaves the painted areas in place, so they add up until a later call recomposes
  // them.
  if (same && (screen.replayShown == r.shown || replayAhead() > 0)) return;
  int64_t area = 0;
  for (IRect& a : r.areas) {
    a = {std::max(a.x0, 0), std::max(a.y0, 0), std::min(a.x1, c.w), std::min(a.y1, c.h)};
    if (!a.emptyRect()) area += int64_t(a.dx()) * a.dy();
  }
  // Patching pays only while the areas cover less than half the page, with overlaps counted twice:
  // below 400000 pixels on a 1000 x 800 page.
  if (same && !r.whole && replayPatchAllowed() && area < int64_t(c.w) * c.h / 2) {
    for (const IRect& a : r.areas)
      if (!a.emptyRect()) renderPatch(c, a, f);
  } else {
    render(c, f);
  }
  r.areas.clear();
  r.whole = false;
  screen.replayShown = r.shown;
}

void composeView() {
  const Doc& d = engine.doc;
  Image& c = screen.composite;
  const int f = engine.frame;
  // The transform popup's live preview is what the canvas shows, never the page.
  warping.preview = kit.popup == "warp";
  if (engine.replay && !warping.preview) {
    composeReplay(c, f);
    warping.preview = false;
    screen.partial = false;
    screen.patchFrame = f;
    return;
  }
  const bool allowed = patchAllowed();
  const size_t stroke = d.Strokes.size();
  const bool same = c.w == int(d.W) && c.h == int(d.H);
  // The old composite is a valid base only if the last pass also allowed patching and the size,
  // frame and stroke count are unchanged. Without a valid patch it is kept as it is.
  if (allowed && same && screen.partial && screen.patchFrame == f && screen.partialStroke == stroke) {
    if (engine.patchValid) renderPatch(c, engine.patch, f);
  } else {
    render(c, f);
  }
  warping.preview = false;
  screen.partial = allowed;
  screen.patchFrame = f;
  screen.partialStroke = stroke;
  // Zero fails the replayShown >= first test for any first above zero, so a replay that follows is
  // rendered whole.
  screen.replayShown = 0;
  engine.patch = kNoPatch;
  engine.patchValid = false;
}

// Reduced views use scaleInto, except during a stroke in lean mode, which takes nearest pixels as
// enlarged views do.
void scalePreview(const Image& im, IRect r) {
  if (screen.scale >= 1 || (engine.lean && engine.stroke)) scaleNearest(kit.screen, im, r);
  else scaleInto(kit.screen, im, r);
}

void drawView(IRect r) {
  const IRect shown = clipToScreen(r);
  const bool busy = engine.stroke || engine.replay;
  // The cached pixels are reused only when revision, frame, target rectangle and visible part all
  // match and no stroke or replay is running.
  if (screen.cacheValid && screen.cacheRev == engine.revision && screen.lastFrame == engine.frame &&
      screen.lastRect == r && !busy && screen.cacheRect == shown) {
    if (!shown.emptyRect()) copyRegion(kit.screen, screen.cacheImg, {0, 0, shown.dx(), shown.dy()}, shown.x0, shown.y0);
    return;
  }
  composeView();
  scalePreview(view(screen.composite), r);
  // An open popup also prevents caching, because the composite may hold the transform preview,
  // which must not reappear as the page once the popup closes.
  if (busy || !kit.popup.empty()) {
    screen.cacheRev = engine.revision - 1;  // never reused
    screen.cacheValid = false;
    return;
  }
  if (screen.cacheImg.w != shown.dx() || screen.cacheImg.h != std::max(shown.dy(), 0))
    screen.cacheImg = Image(std::max(shown.dx(), 0), std::max(shown.dy(), 0));
  if (!shown.emptyRect()) copyRegion(screen.cacheImg, kit.screen, shown, 0, 0);
  screen.cacheRect = shown;
  screen.lastRect = r;
  screen.lastFrame = engine.frame;
  screen.cacheRev = engine.revision;
  screen.cacheValid = true;
}

}  // namespace tarn
