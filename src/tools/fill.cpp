#include "tools/fill.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "engine/compose.h"
#include "engine/engine_state.h"
#include "engine/placement.h"
#include "engine/replay.h"
#include "project/history.h"
#include "project/project_file.h"
#include "tools/layers.h"
#include "tools/flood.h"

namespace tarn {

FillSettings fillSettings;

void resetFill() { fillSettings = FillSettings{}; }

namespace {

constexpr int kBucket = 7;

bool samePixel(const uint8_t* a, const uint8_t* b) { return std::memcmp(a, b, 4) == 0; }

// Diagonal stripes, 3 pixels kept out of every 9; each row down shifts them one pixel left.
bool stripe(int64_t i, int64_t y) { return (i + y) % 9 < 3; }
bool dot(int64_t i, int64_t y) {
  // The dot's centre is at (3, 3) of each 8 x 8 cell. An offset of (2, 1) gives 5 and is kept; (2,
  // 2) gives 8 and is not.
  int64_t dx = i % 8 - 3, dy = y % 8 - 3;
  return dx * dx + dy * dy < 6;
}

void appendStroke(Stroke s) {
  engine.doc.Strokes.push_back(std::move(s));
  paint(engine.doc.Strokes.back());
}

}  // namespace

std::vector<Run> floodRuns(const Image& S, int x, int y, int tol) {
  if (x < 0 || y < 0 || x >= S.w || y >= S.h) return {};
  std::vector<uint8_t> map(size_t(S.w) * size_t(S.h));
  // S is in the current layer's own pixels (the rendered page only when the
  // layer is not moved), so the selection is seen through its placement.
  const Doc& d = engine.doc;
  // The matching is done against this mask in the layer's own pixels; a null one leaves colour as
  // the only test.
  MaskRef limit = layerSelection(d.Place[size_t(engine.layer)], engine.selection.sel, d.W, d.H);
  matchMap(S, S.get(x, y), tol, true, limit.get(), map.data());
  return floodMap(map.data(), S.w, S.h, x, y);
}

void gap(Image& S, int cutGap) {
  if (cutGap <= 0) return;
  // Comparisons read this untouched copy, so a pixel changed in S cannot set off further changes
  // along the row or column.
  const Image O = S;
  const int W = O.w, H = O.h;
  const int dirs[2][2] = {{1, 0}, {0, 1}};
  for (int y = 0; y < H; y++)
    for (int x = 0; x < W; x++) {
      const uint8_t* c = O.at(x, y);
      for (auto& dir : dirs) {
        int dx = dir[0], dy = dir[1];
        if (x < dx || y < dy) continue;  // the previous pixel lies outside
        const uint8_t* p = O.at(x - dx, y - dy);
        if (samePixel(p, c)) continue;
        // A pixel that starts a new colour takes the previous pixel's colour if that colour
        // returns within cutGap pixels. With cutGap 2, the row A A B B A becomes A A A B A: only
        // the first B is rewritten, which is enough to break the passage. When both directions
        // match, the vertical one writes last.
        for (int k = 1; k <= cutGap; k++) {
          int ax = x + dx * k, ay = y + dy * k;
          if (ax < W && ay < H && samePixel(O.at(ax, ay), p)) {
            std::memcpy(S.at(x, y), p, 4);
            break;
          }
        }
      }
    }
}

// Each run is repeated on the n rows above and below and widened by n at both ends, so the growth
// is square. With n = 1, columns [5, 8) of row 2 become [4, 9) on rows 1 to 3. The results may
// overlap.
std::vector<Run> growRuns(const std::vector<Run>& runs, int n, int64_t w, int64_t h) {
  if (n <= 0) return runs;
  std::vector<Run> out;
  out.reserve(runs.size() * size_t(2 * n + 1));
  for (const Run& r : runs)
    for (int64_t j = std::max<int64_t>(r.Y - n, 0); j <= std::min<int64_t>(r.Y + n, h - 1); j++)
      out.push_back(Run{std::max<int64_t>(r.X - n, 0), j, std::min<int64_t>(r.End + n, w)});
  return out;
}

std::vector<Run> patternRuns(const std::vector<Run>& runs, int pattern) {
  if (pattern != 1 && pattern != 2) return runs;
  auto keep = pattern == 1 ? stripe : dot;
  std::vector<Run> out;
  for (const Run& r : runs) {
    int64_t s = 0;
    bool open = false;
    // Going one step past the last pixel, where q is false, closes a run still open at the end.
    // Stripes on row 0 turn [0, 12) into [0, 3) and [9, 12).
    for (int64_t i = r.X; i <= r.End; i++) {
      bool q = i < r.End && keep(i, r.Y);
      if (q && !open) s = i;
      if (!q && open) out.push_back(Run{s, r.Y, i});
      open = q;
    }
  }
  return out;
}

void textureFill(const std::vector<Run>& runs) {
  const Doc& d = engine.doc;
  if (!fillSettings.texture || fillSettings.texture->w <= 0 || fillSettings.texture->h <= 0) return;
  const Image& tex = *fillSettings.texture;
  Image T(int(d.W), int(d.H));
  for (const Run& r : runs) {
    if (r.Y < 0 || r.Y >= d.H) continue;
    const uint8_t* src = tex.row(int(r.Y % tex.h));
    uint8_t* dst = T.row(int(r.Y));
    // The texture is tiled from the page's origin, not from the region, so neighbouring fills line
    // up and overlapping runs copy the same pixels.
    for (int64_t i = std::max<int64_t>(r.X, 0); i < std::min<int64_t>(r.End, d.W); i++)
      std::memcpy(dst + i * 4, src + (i % tex.w) * 4, 4);
  }
  checkpoint();
  appendStroke(rasterStroke(T, engine.layer));
  engine.message = "Textura aplicada";
}

void fill(int x, int y) {
  const Doc& d = engine.doc;
  const size_t l = size_t(engine.layer);
  FillSettings& fs = fillSettings;
  if (d.Protect[l]) {
    engine.message = "Dibujo bloqueado";
    return;
  }
  if (x < 0 || y < 0 || x >= d.W || y >= d.H) {
    engine.message = "Fuera de la capa";
    return;
  }
  if (d.Hidden[l]) {
    engine.message = "Capa oculta";
    return;
  }
  // Page pixels and layer pixels share coordinates only while the layer covers the page exactly.
  if (fs.sampleAll && bounds(d.Place[l], d.W, d.H) != IRect{0, 0, int(d.W), int(d.H)}) {
    engine.message = "Desmarca leer capas visibles";
    return;
  }
  if (engine.lock) {
    engine.message = "Desactiva Fijar alfa para rellenar";
    return;
  }

  // The sampling image: the layer itself is only read, unless gap closing
  // needs a copy to change.
  Image own;
  // S points at own whenever cutGap is above 0, so gap never writes to the layer's stored image.
  const Image* S = &own;
  if (fs.sampleAll) {
    own = Image(int(d.W), int(d.H));
    render(own, engine.frame);
  } else if (const ImageRef& f0 = engine.layers[l][0]; f0 && fs.cutGap <= 0) {
    S = f0.get();
  } else {
    own = f0 ? *f0 : Image(int(d.W), int(d.H));
  }
  if (fs.cutGap > 0) gap(own, fs.cutGap);

  std::vector<Run> runs = floodRuns(*S, x, y, fs.tol);
  runs = growRuns(runs, fs.expand, d.W, d.H);
  // Pattern 3 without a texture falls through, and patternRuns returns the runs unchanged: a solid
  // fill.
  if (fs.pattern == 3 && fs.texture && !runs.empty()) {
    textureFill(runs);
    return;
  }
  runs = patternRuns(runs, fs.pattern);
  if (runs.empty()) return;

  checkpoint();
  Stroke s;
  s.Layer = engine.layer;
  s.Ink = engine.colors[size_t(engine.ink)];
  s.Runs = Slice<Run>(std::move(runs));
  s.Size = 1;
  appendStroke(std::move(s));
  engine.message = "Relleno aplicado";
}

Err setTexture(const std::string& path) {
  auto bytes = readImageFile(path);
  if (!bytes) return bytes.error();
  auto im = decode(std::span<const uint8_t>(*bytes));
  if (!im) return im.error();
  fillSettings.texture = std::make_shared<const Image>(std::move(*im));
  fillSettings.pattern = 3;
  // The bucket becomes the tool, as choosing it does.
  engine.widths[size_t(engine.tool)] = engine.size;
  engine.tool = kBucket;
  engine.size = engine.widths[kBucket];
  engine.customPen = false;
  engine.selection.pickMode.clear();
  engine.erase = false;
  engine.message = "Cubo con textura";
  return Err();
}

bool fillCommand(const std::string& id) {
  static const struct { const char* id; int pattern; const char* msg; } kinds[] = {
      {"solid", 0, "Relleno sólido"}, {"stripes", 1, "Relleno rayado"}, {"dots", 2, "Relleno de puntos"}};
  for (auto& k : kinds)
    if (id == k.id) {
      fillSettings.pattern = k.pattern;
      engine.message = k.msg;
      return true;
    }
  return false;
}

}  // namespace tarn
