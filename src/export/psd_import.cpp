// The layered PSD import: the reader's tree walked into a page, its layers
// decoded and encoded as raster strokes on worker threads.
#include "export/psd_import.h"

#include <algorithm>
#include <cstring>
#include <exception>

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
// stands; folders pass on their path and hidden state. One path string grows
// and shrinks with the walk and is copied only for a taken layer, and the
// walk stops past `limit` layers, so a deep nesting costs memory and time
// in proportion to its depth.
bool walk(const std::vector<PsdLayer>& top, int64_t limit, std::vector<Taken>& out) {
  struct Level {
    const std::vector<PsdLayer>* layers;
    size_t next;
    size_t pathLength;  // of the path outside this level
    bool hidden;
  };
  std::vector<Level> open = {{&top, 0, 0, false}};
  std::string path;
  while (!open.empty()) {
    Level& at = open.back();
    if (at.next == at.layers->size()) {
      path.resize(at.pathLength);
      open.pop_back();
      continue;
    }
    const PsdLayer& l = (*at.layers)[at.next++];
    const bool hidden = at.hidden || l.hidden;
    if (l.folder) {
      const size_t outer = path.size();
      if (!path.empty()) path += '/';
      path += l.name;
      // The joined path without a leading or trailing "/".
      const size_t lead = std::min(path.find_first_not_of('/'), path.size());
      if (lead > 0) path.erase(0, lead);
      while (path.ends_with('/')) path.pop_back();
      // The children's own level restores the enclosing path when it ends.
      open.push_back({&l.children, 0, outer, hidden});
    } else if (l.hasPixels()) {
      if (int64_t(out.size()) >= limit) return false;
      out.push_back({&l, path, hidden});
    }
  }
  return true;
}

// The most bytes the zip channels of one import may inflate: four times the
// channel bytes the layer limit lets the layers of any page hold (four
// channels of 805306368 / 16 pixels), for rectangles reaching beyond the page.
constexpr uint64_t kPsdInflateLimit = 805306368;

Result<Doc> parseOrFail(std::span<const uint8_t> file) {
  auto psdFile = readPsd(file, acceptHeader);
  if (!psdFile) return std::unexpected(psdFile.error());
  const PsdHeader& h = psdFile->header;
  Doc d = importPage(h.w, h.h, "PSD");
  std::vector<Taken> taken;
  if (!walk(psdFile->layers, psdLayerLimit(d.W, d.H), taken)) return fail(kPsdRefused);
  uint64_t inflated = 0;
  for (const Taken& t : taken) inflated += inflatedBytes(file, *t.layer, int(d.W), int(d.H));
  if (inflated > kPsdInflateLimit) return fail(kPsdRefused);
  // Each layer's pixels and their raster stroke are made in parallel; the
  // page takes them in order. An item that runs out of memory fails alone.
  std::vector<Result<Stroke>> strokes(taken.size(), fail(kPsdInvalid));
  parallelFor(taken.size(), [&](size_t i) {
    try {
      auto im = layerPixels(file, *taken[i].layer, int(d.W), int(d.H));
      if (im) strokes[i] = rasterStroke(*im, int64_t(i));
      else strokes[i] = std::unexpected(im.error());
    } catch (const std::exception&) {
      strokes[i] = fail(kPsdInvalid);
    }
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
    // A composite that is no real merged image is blank: nothing to take.
    const bool merged = psdFile->hasComposite && psdFile->realMerged;
    auto composite = merged ? decode(file) : Result<Image>(fail(kPsdRefused));
    if (!composite || composite->w != d.W || composite->h != d.H) return fail(kPsdRefused);
    d.Names[0] = "PSD";
    if (!addRasterLayer(d, *composite, 0, raster)) return fail(kPsdRefused);
    d.Count = 1;
  }
  if (Err e = validate(d)) return std::unexpected(e);
  return d;
}

}  // namespace

Result<Doc> parsePSD(std::span<const uint8_t> file) {
  // A failure anywhere inside, running out of memory included, refuses the
  // file and leaves the project as it was.
  try {
    return parseOrFail(file);
  } catch (const std::exception&) {  // std::bad_alloc, std::length_error
    return fail(kPsdInvalid);
  }
}

Err importPSD(const std::string& path) {
  try {
    return importFile(path, kPsdFileLimit, kPsdRefused, parsePSD, "PSD");
  } catch (const std::exception&) {  // the file's buffer could not be had
    return kPsdInvalid;
  }
}

}  // namespace tarn
