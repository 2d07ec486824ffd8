// The OpenRaster import: one stack of layers without groups, at most 2048
// pixels a side. Memory is bounded by the entry limit, the size and layer
// limits and the total of raster data.
#include <pugixml.hpp>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "codec/codec.h"
#include "engine/compose.h"
#include "engine/raster.h"
#include "engine/replay.h"
#include "export/import_page.h"
#include "export/openraster.h"
#include "export/zip_archive.h"
#include "project/project_file.h"
#include "tools/layers.h"

namespace tarn {

namespace {

// An ORA held whole in memory: far beyond 12 layers of 2048 x 2048.
constexpr size_t kOraFileLimit = 268435456;

// Where a layer takes its picture from and where it goes.
struct Placed {
  std::string src;
  int x = 0, y = 0;
};

// The layer limit of a w x h import.
int64_t oraLayerLimit(int64_t w, int64_t h) { return std::min<int64_t>(256, 805306368 / (16 * w * h)); }

// A whole decimal integer attribute; absent is 0.
bool intAttr(const pugi::xml_node& n, const char* name, int64_t& out) {
  pugi::xml_attribute a = n.attribute(name);
  out = 0;
  if (!a) return true;
  const char* s = a.value();
  char* end = nullptr;
  errno = 0;
  long long v = std::strtoll(s, &end, 10);
  if (end == s || *end != '\0' || errno == ERANGE) return false;
  out = v;
  return true;
}

// Opacity 0..1 as a percentage, halves away from zero; absent is 100.
bool opacityAttr(const pugi::xml_node& n, int64_t& out) {
  pugi::xml_attribute a = n.attribute("opacity");
  out = 100;
  if (!a) return true;
  const char* s = a.value();
  char* end = nullptr;
  double v = std::strtod(s, &end);
  if (end == s || *end != '\0' || !(v >= 0 && v <= 1)) return false;
  out = int64_t(std::round(v * 100));
  return true;
}

// The blend mode of a composite-op: empty is normal; the last mode whose
// "svg:" name matches; -1 when none does.
int64_t blendOf(const char* op) {
  if (*op == '\0') return 0;
  int64_t found = -1;
  for (int m = 0; m < 13; m++)
    if (std::strncmp(op, "svg:", 4) == 0 && std::strcmp(op + 4, modes[m].svg) == 0) found = m;
  return found;
}

}  // namespace

Result<Doc> parseORA(std::span<const uint8_t> file) {
  auto zip = openZip(file);
  if (!zip) return std::unexpected(zip.error());
  auto xml = readEntry(**zip, "stack.xml", kOraEntryLimit);
  if (!xml) return std::unexpected(xml.error());
  pugi::xml_document doc;
  if (!doc.load_buffer(xml->data(), xml->size())) return fail(kOraRefused);
  *xml = ByteVec();
  pugi::xml_node root = doc.document_element();
  pugi::xml_node stack = root.child("stack");
  int64_t w = 0, h = 0;
  if (!intAttr(root, "w", w) || !intAttr(root, "h", h) || w < 16 || w > 2048 || h < 16 || h > 2048)
    return fail(kOraRefused);
  if (stack.child("stack")) return fail(kOraRefused);
  std::vector<pugi::xml_node> layers;
  for (pugi::xml_node l : stack.children("layer")) layers.push_back(l);
  const int64_t count = int64_t(layers.size());
  if (count == 0 || count > oraLayerLimit(w, h)) return fail(kOraRefused);

  Doc d = importPage(w, h, "OpenRaster");
  d.Count = count;
  // The attributes first, in stack order; the first bad one refuses the file
  // unless an entry before it failed to decode.
  std::vector<Placed> placed(static_cast<size_t>(count));
  int64_t badAttributes = count;
  for (int64_t j = 0; j < count && badAttributes == count; j++) {
    const pugi::xml_node& n = layers[size_t(j)];
    const size_t s = size_t(count - 1 - j);
    int64_t x = 0, y = 0;
    d.Mix[s] = blendOf(n.attribute("composite-op").value());
    if (!opacityAttr(n, d.Opacity[s]) || !intAttr(n, "x", x) || !intAttr(n, "y", y) || d.Mix[s] < 0) {
      badAttributes = j;
      break;
    }
    d.Names[s] = n.attribute("name").value();
    d.Hidden[s] = std::strcmp(n.attribute("visibility").value(), "hidden") == 0;
    // Offsets far outside the page place nothing; clamped so the copy's
    // arithmetic stays in range.
    placed[size_t(j)] = {n.attribute("src").value(), int(std::clamp<int64_t>(x, -20000, 20000)),
                         int(std::clamp<int64_t>(y, -20000, 20000))};
  }
  // Each entry is read and decoded once, for all the layers that name it,
  // in the order of its first layer; the pixels decoded over the import are
  // bounded whatever the entries claim.
  std::vector<Stroke> strokes(static_cast<size_t>(count));
  std::vector<bool> made(static_cast<size_t>(count));
  int64_t decoded = 0;
  size_t raster = 0;
  for (int64_t j = 0; j < badAttributes; j++) {
    if (made[size_t(j)]) continue;
    const std::string& src = placed[size_t(j)].src;
    auto png = readEntry(**zip, src, kOraEntryLimit);
    if (!png) return std::unexpected(png.error());
    auto header = codec::probe(std::span<const uint8_t>(*png));
    if (!header) return std::unexpected(header.error());
    decoded += int64_t(header->w) * header->h;
    if (decoded > kOraDecodedPixels) return fail(kOraRefused);
    auto pic = decode(std::span<const uint8_t>(*png));
    if (!pic) return std::unexpected(pic.error());
    *png = ByteVec();
    for (int64_t k = j; k < badAttributes; k++) {
      if (made[size_t(k)] || placed[size_t(k)].src != src) continue;
      Image page{int(w), int(h)};
      copyOnto(page, *pic, placed[size_t(k)].x, placed[size_t(k)].y);
      strokes[size_t(k)] = rasterStroke(page, count - 1 - k);
      raster += strokes[size_t(k)].Raster.size();
      if (raster > kImportRasterLimit) return fail(kOraRefused);
      made[size_t(k)] = true;
    }
  }
  if (badAttributes < count) return fail(kOraRefused);
  for (Stroke& s : strokes) d.Strokes.push_back(std::move(s));
  if (validate(d)) return fail(kOraRefused);
  return d;
}

Err readORA(const std::string& path) { return importFile(path, kOraFileLimit, kOraRefused, parseORA, "Mi cuaderno"); }

}  // namespace tarn
