// The layered PSD import: the reader's tree walked into a page, its layers
// decoded and encoded as raster strokes on worker threads.
#include "export/psd_import.h"

#include <algorithm>
#include <cstring>

#include "engine/replay.h"
#include "engine/workers.h"
#include "export/import_page.h"
#include "export/psd_reader.h"
#include "project/project_file.h"
#include "tools/layers.h"

namespace tarn {

namespace {

int64_t psdLayerLimit(int64_t w, int64_t h) {
  return std::max<int64_t>(3, std::min<int64_t>(256, 805306368 / (16 * w * h)));
}

int64_t modeOf(const char* key) {
  static constexpr struct { const char* key; int64_t mode; } kKeys[] = {
      {"mul ", 1}, {"scrn", 2}, {"over", 3}, {"sLit", 4}, {"hLit", 5}, {"dark", 6},
      {"lite", 7}, {"diff", 8}, {"smud", 9}, {"div ", 11}, {"idiv", 12}};
  for (const auto& k : kKeys)
    if (std::strcmp(key, k.key) == 0) return k.mode;
  return 0;
}

Err acceptHeader(const PsdHeader& h) {
  if (h.w < 16 || h.h < 16 || h.w > 4096 || h.h > 4096 || h.depth != 8 || h.mode != 3 || h.channels > 16)
    return kPsdRefused;
  return {};
}

// A pixel layer in the walk's order with what its enclosing groups give it.
struct Taken {
  const PsdLayer* layer;
  std::string group;
  bool hidden;
};

// The layer tree walked bottom first, descending into each group where it
// stands; folders pass on their path and hidden state.
void walk(const std::vector<PsdLayer>& layers, const std::string& path, bool hidden, std::vector<Taken>& out) {
  for (const PsdLayer& l : layers) {
    if (l.folder) {
      std::string inner = path.empty() ? l.name : path + "/" + l.name;
      while (inner.starts_with('/')) inner.erase(0, 1);
      while (inner.ends_with('/')) inner.pop_back();
      walk(l.children, inner, hidden || l.hidden, out);
    } else if (l.hasPixels()) {
      out.push_back({&l, path, hidden || l.hidden});
    }
  }
}

}  // namespace

Result<Doc> parsePSD(std::span<const uint8_t> file) {
  auto psdFile = readPsd(file, acceptHeader);
  if (!psdFile) return std::unexpected(psdFile.error());
  const PsdHeader& h = psdFile->header;
  Doc d = importPage(h.w, h.h, "PSD");
  std::vector<Taken> taken;
  walk(psdFile->layers, "", false, taken);
  if (int64_t(taken.size()) > psdLayerLimit(d.W, d.H)) return fail(kPsdRefused);
  // Each layer's pixels and their raster stroke are made in parallel; the
  // page takes them in order.
  std::vector<Result<Stroke>> strokes(taken.size(), fail(kPsdInvalid));
  parallelFor(taken.size(), [&](size_t i) {
    auto im = layerPixels(file, *taken[i].layer, int(d.W), int(d.H));
    if (im) strokes[i] = rasterStroke(*im, int64_t(i));
    else strokes[i] = std::unexpected(im.error());
  });
  size_t raster = 0;
  for (size_t i = 0; i < taken.size(); i++) {
    if (!strokes[i]) return std::unexpected(strokes[i].error());
    raster += strokes[i]->Raster.size();
    if (raster > kImportRasterLimit) return fail(kPsdRefused);
    const PsdLayer& l = *taken[i].layer;
    d.Strokes.push_back(std::move(*strokes[i]));
    d.Names[i] = l.name;
    d.Hidden[i] = taken[i].hidden;
    d.Group[i] = taken[i].group;
    d.Clip[i] = l.clipped;
    d.Order[i] = int64_t(i);
    d.Opacity[i] = l.opacity * 100 / 255;
    d.Mix[i] = modeOf(l.blend);
    d.Count++;
  }
  if (d.Count == 0) {
    auto composite = psdFile->hasComposite ? decode(file) : Result<Image>(fail(kPsdRefused));
    if (!composite || composite->w != d.W || composite->h != d.H) return fail(kPsdRefused);
    d.Names[0] = "PSD";
    if (!addRasterLayer(d, *composite, 0, raster)) return fail(kPsdRefused);
    d.Count = 1;
  }
  if (Err e = validate(d)) return std::unexpected(e);
  return d;
}

Err importPSD(const std::string& path) { return importFile(path, kPsdFileLimit, kPsdRefused, parsePSD, "PSD"); }

}  // namespace tarn
