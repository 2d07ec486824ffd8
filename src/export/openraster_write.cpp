// The OpenRaster writer. The pictures are rendered on the calling thread
// (rendering reads the engine's state); their PNGs are encoded in parallel.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "codec/codec.h"
#include "engine/compose.h"
#include "engine/engine_state.h"
#include "engine/raster.h"
#include "engine/utf8.h"
#include "engine/workers.h"
#include "export/openraster.h"
#include "export/zip_archive.h"

namespace tarn {

namespace {

constexpr int kThumbSide = 256;

struct OraLayer {
  std::string name, path, op;
  int opacity = 100;
  bool hidden = false;
  ConstImageRef im;  // none: an empty page-sized picture
};

// Attribute text with the five XML specials, tab, line feed and carriage
// return as character references; invalid UTF-8 and the characters XML 1.0
// forbids become U+FFFD.
std::string xmlEscape(const std::string& s) {
  std::string o;
  char32_t c = 0;
  for (size_t i = 0, at = 0; nextRune(s, i, c); at = i) {
    switch (c) {
      case '&': o += "&amp;"; break;
      case '<': o += "&lt;"; break;
      case '>': o += "&gt;"; break;
      case '\'': o += "&#39;"; break;
      case '"': o += "&#34;"; break;
      case '\t': o += "&#9;"; break;
      case '\n': o += "&#10;"; break;
      case '\r': o += "&#13;"; break;
      default:
        if (c < 0x20 || c == 0xFFFD || c == 0xFFFE || c == 0xFFFF) o += "\uFFFD";
        else o.append(s, at, i - at);
    }
  }
  return o;
}

// The layers from the top of the stack down; a clipped layer is cut by the
// chain below it as the render cuts it.
std::vector<OraLayer> stackLayers(int f) {
  const Doc& d = engine.doc;
  const int64_t count = std::clamp<int64_t>(d.Count, 0, kSlots);
  std::vector<OraLayer> up;
  ConstImageRef lower;
  int lowerOpacity = 0;
  for (int64_t i = 0; i < count; i++) {
    const int l = int(d.Order[size_t(i)]);
    if (l < 0 || l >= kSlots) continue;
    ConstImageRef im = surface(l, f);
    if (i > 0 && d.Clip[size_t(l)]) im = cut(im, lower, lowerOpacity);
    lower = d.Hidden[size_t(l)] ? nullptr : im;
    lowerOpacity = int(d.Opacity[size_t(l)]);
    char path[32];
    std::snprintf(path, sizeof path, "data/l%d.png", l);
    up.push_back({d.Names[size_t(l)], path, modes[std::clamp<int64_t>(d.Mix[size_t(l)], 0, 12)].svg,
                  int(d.Opacity[size_t(l)]), d.Hidden[size_t(l)], im});
  }
  std::reverse(up.begin(), up.end());
  return up;
}

// The page with what the render flags below leave out.
Image renderWithout(int f, bool layersToo) {
  Doc& d = engine.doc;
  const int64_t fx = d.Fx, extra = d.ExtraFx, count = d.Count;
  ConstImageRef base = engine.base;
  d.Fx = d.ExtraFx = 0;
  if (layersToo) {
    d.Count = 0;
    engine.base = nullptr;
  }
  Image im(int(d.W), int(d.H));
  render(im, f);
  d.Fx = fx;
  d.ExtraFx = extra;
  d.Count = count;
  engine.base = std::move(base);
  return im;
}

Image thumbnail(const Image& page) {
  int m = std::max(page.w, page.h);
  int w = std::max(1, page.w * std::min(m, kThumbSide) / m), h = std::max(1, page.h * std::min(m, kThumbSide) / m);
  Image t(w, h);
  scaleInto(t, page, IRect{0, 0, w, h});
  return t;
}

std::string stackXml(const std::vector<OraLayer>& layers) {
  const Doc& d = engine.doc;
  char head[96];
  std::snprintf(head, sizeof head, "<image version=\"0.0.3\" w=\"%d\" h=\"%d\"><stack>", int(d.W), int(d.H));
  std::string x = head;
  for (const OraLayer& l : layers) {
    char attrs[256];
    std::snprintf(attrs, sizeof attrs,
                  "\" src=\"%s\" opacity=\"%.2f\" visibility=\"%s\" x=\"0\" y=\"0\" composite-op=\"svg:%s\"/>",
                  l.path.c_str(), l.opacity / 100.0, l.hidden ? "hidden" : "visible", l.op.c_str());
    x += "<layer name=\"" + xmlEscape(l.name) + attrs;
  }
  return x + "</stack></image>";
}

}  // namespace

Err writeORA(ByteVec& b, int f) {
  const Doc& d = engine.doc;
  std::vector<OraLayer> layers = stackLayers(f);
  if (engine.base)
    layers.push_back({"Base", "data/l256.png", "src-over", int(d.BaseOpacity), false, engine.base});
  layers.push_back({"Papel", "data/l257.png", "src-over", 100, false,
                    std::make_shared<const Image>(renderWithout(f, true))});
  const Image merged = renderWithout(f, false);
  const Image thumb = thumbnail(merged);
  const Image empty(int(d.W), int(d.H));

  // Every picture first, then the archive in the file's order.
  std::vector<const Image*> pictures = {&merged};
  for (const OraLayer& l : layers) pictures.push_back(l.im ? l.im.get() : &empty);
  pictures.push_back(&thumb);
  std::vector<ByteVec> png(pictures.size());
  parallelFor(pictures.size(), [&](size_t i) { png[i] = codec::encodePng(*pictures[i], codec::PngLevel::fast); });

  std::vector<ZipEntry> entries;
  entries.push_back({"mimetype", ByteVec{'i', 'm', 'a', 'g', 'e', '/', 'o', 'p', 'e', 'n', 'r', 'a', 's', 't', 'e', 'r'}, true});
  entries.push_back({"mergedimage.png", std::move(png[0])});
  for (size_t i = 0; i < layers.size(); i++) entries.push_back({layers[i].path, std::move(png[i + 1])});
  std::string xml = stackXml(layers);
  entries.push_back({"stack.xml", ByteVec(xml.begin(), xml.end())});
  entries.push_back({"Thumbnails/thumbnail.png", std::move(png.back())});
  auto zip = writeZip(entries);
  if (!zip) return zip.error();
  b.insert(b.end(), zip->begin(), zip->end());
  return {};
}

}  // namespace tarn
