#include "export/psd_import.h"

#include <cstring>

#include "engine/replay.h"
#include "export/import_page.h"
#include "export/psd_reader.h"
#include "project/project_file.h"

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

struct Walker {
  std::span<const uint8_t> file;
  Doc& d;
  size_t raster = 0;

  Err walk(const std::vector<PsdLayer>& layers, const std::string& path, bool hidden) {
    for (const PsdLayer& l : layers) {
      if (l.folder) {
        std::string inner = path.empty() ? l.name : path + "/" + l.name;
        while (inner.starts_with('/')) inner.erase(0, 1);
        while (inner.ends_with('/')) inner.pop_back();
        if (Err e = walk(l.children, inner, hidden || l.hidden)) return e;
      } else if (l.hasPixels()) {
        if (Err e = take(l, path, hidden)) return e;
      }
    }
    return {};
  }

  Err take(const PsdLayer& l, const std::string& path, bool hidden) {
    const int64_t c = d.Count;
    if (c >= psdLayerLimit(d.W, d.H)) return kPsdRefused;
    auto im = layerPixels(file, l, int(d.W), int(d.H));
    if (!im) return im.error();
    if (!addRasterLayer(d, *im, c, raster)) return kPsdRefused;
    const size_t s = size_t(c);
    d.Names[s] = l.name;
    d.Hidden[s] = l.hidden || hidden;
    d.Group[s] = path;
    d.Clip[s] = l.clipped;
    d.Order[s] = c;
    d.Opacity[s] = l.opacity * 100 / 255;
    d.Mix[s] = modeOf(l.blend);
    d.Count++;
    return {};
  }
};

}  // namespace

Result<Doc> parsePSD(std::span<const uint8_t> file) {
  auto psdFile = readPsd(file, acceptHeader);
  if (!psdFile) return std::unexpected(psdFile.error());
  const PsdHeader& h = psdFile->header;
  Doc d = importPage(h.w, h.h, "PSD");
  Walker walker{file, d};
  if (Err e = walker.walk(psdFile->layers, "", false)) return std::unexpected(e);
  if (d.Count == 0) {
    auto composite = psdFile->hasComposite ? decode(file) : Result<Image>(fail(kPsdRefused));
    if (!composite || composite->w != d.W || composite->h != d.H) return fail(kPsdRefused);
    d.Names[0] = "PSD";
    if (!addRasterLayer(d, *composite, 0, walker.raster)) return fail(kPsdRefused);
    d.Count = 1;
  }
  if (Err e = validate(d)) return std::unexpected(e);
  return d;
}

Err importPSD(const std::string& path) {
  bool tooLong = false;
  auto file = readFile(path, kPsdFileLimit, &tooLong);
  if (!file) return file.error();
  if (tooLong) return kPsdRefused;
  auto d = parsePSD(*file);
  if (!d) return d.error();
  *file = ByteVec();
  replaceProject(std::move(*d), "PSD");
  return {};
}

}  // namespace tarn
