/*
 * Runs the colour commands, which colourCommand picks by id. Two start from the base image: one
 * counts its colours to fill the palette, the other turns its darkness into ink coverage. The
 * reduction counts stroke inks with the same byCount helper, keeps the leading ones and rebuilds
 * the layers. Only the ink extraction and the reduction take a checkpoint; the palette and ink
 * choices change without one.
 */
#include "tools/palette.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <vector>

#include "engine/engine_state.h"
#include "engine/replay.h"
#include "project/history.h"
#include "tools/layers.h"

namespace tarn {

namespace {

constexpr const char* kNoBase = "Importa una imagen de base";

// Packs all four channels, alpha included, so inks that differ only in alpha count as different;
// colour undoes it exactly.
uint32_t key(RGBA c) { return uint32_t(c.R) << 24 | uint32_t(c.G) << 16 | uint32_t(c.B) << 8 | c.A; }
RGBA colour(uint32_t k) { return {uint8_t(k >> 24), uint8_t(k >> 16), uint8_t(k >> 8), uint8_t(k)}; }

// The distinct colours by count, most frequent first; equal counts in the
// order the colours were first met.
std::vector<RGBA> byCount(const std::vector<RGBA>& seen) {
  std::map<uint32_t, std::pair<size_t, size_t>> hist;  // colour -> (count, first index)
  for (size_t i = 0; i < seen.size(); i++) {
    auto [it, fresh] = hist.try_emplace(key(seen[i]), 0, i);
    it->second.first++;
  }
  std::vector<std::pair<uint32_t, std::pair<size_t, size_t>>> rows(hist.begin(), hist.end());
  std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
    return a.second.first != b.second.first ? a.second.first > b.second.first : a.second.second < b.second.second;
  });
  std::vector<RGBA> out;
  for (const auto& r : rows) out.push_back(colour(r.first));
  return out;
}

// Strokes whose ink is drawn: raster strokes carry their own pixels, and
// their empty ink is no tone of the page.
bool inked(const Stroke& s) {
  const StrokeKind k = kindOf(s);
  return k != StrokeKind::raster && k != StrokeKind::frameSet;
}

void paletteChanged() {
  engine.dirty = true;
  changed();
}

}  // namespace

void photoPalette() {
  if (!engine.base) {
    engine.message = kNoBase;
    return;
  }
  const Image& b = *engine.base;
  std::vector<RGBA> seen;
  const size_t n = size_t(b.w) * size_t(b.h);
  // Every third pixel is enough for a frequency count; i counts pixels, not bytes.
  for (size_t i = 0; i < n; i += 3) {
    const uint8_t* p = b.px.data() + i * 4;
    // Dropping the low four bits gathers close shades: 0x37 and 0x3C both become 0x30. Pixels that
    // are not fully opaque are left out.
    if (p[3] == 255) seen.push_back({uint8_t(p[0] & 0xF0), uint8_t(p[1] & 0xF0), uint8_t(p[2] & 0xF0), 255});
  }
  const std::vector<RGBA> top = byCount(seen);
  // With fewer colours than palette entries, the remaining entries keep their old values.
  std::copy_n(top.begin(), std::min(top.size(), engine.colors.size()), engine.colors.begin());
  paletteChanged();
}

void extractInk() {
  if (!engine.base) {
    engine.message = kNoBase;
    return;
  }
  checkpoint();
  Image out = *engine.base;
  const RGBA ink = engine.colors[size_t(engine.ink)];
  for (size_t i = 0; i < out.px.size(); i += 4) {
    uint8_t* p = out.px.data() + i;
    // Coverage is alpha minus weighted brightness: opaque white gives 255 - 255 = 0, black 255,
    // mid grey 128 gives 127. Light, partly transparent pixels would go below zero, hence the
    // clamp.
    const int a = std::max(0, int(p[3]) - (3 * p[0] + 6 * p[1] + p[2]) / 10);
    // The channels are stored multiplied by the coverage.
    p[0] = uint8_t(a * ink.R / 255);
    p[1] = uint8_t(a * ink.G / 255);
    p[2] = uint8_t(a * ink.B / 255);
    p[3] = uint8_t(a);
  }
  setbase(out);
  paletteChanged();
}

void quant(int n) {
  Doc& d = engine.doc;
  std::vector<RGBA> seen;
  for (const Stroke& s : d.Strokes)
    if (!s.Erase && inked(s)) seen.push_back(s.Ink);
  const std::vector<RGBA> tones = byCount(seen);
  // Stops before the checkpoint when there is nothing to reduce. It also guarantees that the first
  // n tones exist for the search below.
  if (n < 1 || size_t(n) >= tones.size()) return;
  checkpoint();
  d.Strokes = ownCopy(d.Strokes);
  for (size_t i = 0; i < d.Strokes.size(); i++) {
    Stroke& s = d.Strokes.mut(i);
    if (!inked(s)) continue;
    const auto dist = [&](RGBA c) {
      const int r = c.R - s.Ink.R, g = c.G - s.Ink.G, b = c.B - s.Ink.B;
      return r * r + g * g + b * b;
    };
    // Alpha plays no part in the distance. Of equally near tones the first wins, which is the more
    // used one, as tones is sorted by count.
    s.Ink = *std::min_element(tones.begin(), tones.begin() + n, [&](RGBA a, RGBA b) { return dist(a) < dist(b); });
  }
  for (int64_t i = 0; i < d.Count && i < kSlots; i++) rebuild(d.Order[size_t(i)]);
  paletteChanged();
}

bool colourCommand(const std::string& id) {
  if (id == "pickpal") {
    photoPalette();
  } else if (id == "extract") {
    extractInk();
  } else if (id == "defaultpal") {
    engine.colors = engine.factory;
    paletteChanged();
  } else if (id == "swap") {
    std::swap(engine.ink, engine.second);
    changed();
  } else if (id == "secondary") {
    engine.second = engine.ink;
    changed();
  } else if (id.starts_with("reduce")) {
    int n = 0;
    const char* first = id.data() + 6;
    const char* last = id.data() + id.size();
    auto [end, ec] = std::from_chars(first, last, n);
    // The whole rest of the id must be a number: reduce8 passes, while reduce and reduce8x are not
    // commands of this menu.
    if (ec != std::errc() || end != last || first == last) return false;
    quant(n);
  } else {
    return false;
  }
  return true;
}

}  // namespace tarn
