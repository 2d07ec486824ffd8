/*
 * Turns the page's animation frames into one GIF with a single shared palette. The palette is
 * gathered first, from the document's own colours and then from the pixels of frame 0; each frame
 * is then rendered into the same image and mapped to palette indices.
 */
#include "export/frames_gif.h"

#include <algorithm>
#include <unordered_map>

#include "codec/codec.h"
#include "codec/gif_anim.h"
#include "export/gif_encode.h"
#include "engine/compose.h"
#include "engine/engine_state.h"
#include "engine/palette.h"

namespace tarn {

namespace {

uint32_t key(RGBA c) { return uint32_t(c.R) | uint32_t(c.G) << 8 | uint32_t(c.B) << 16 | uint32_t(c.A) << 24; }

struct PaletteBuilder {
  std::vector<RGBA> colours;
  void add(RGBA c) {
    // Once 256 colours are in, the most a GIF palette holds, further ones are dropped, so the
    // order of the add calls is their priority.
    if (colours.size() < 256 && std::find(colours.begin(), colours.end(), c) == colours.end()) colours.push_back(c);
  }
};

// The colours of frame 0 by decreasing frequency over every second pixel of
// every second row; with a base image the low three bits of red, green and
// blue are cleared first. Equal counts keep their first appearance's order.
std::vector<RGBA> byFrequency(const Image& im, bool transparent, bool based) {
  // Maps a packed colour to its position in seen, which keeps the order of first appearance for
  // the stable sort.
  std::unordered_map<uint32_t, size_t> at;
  std::vector<std::pair<RGBA, int64_t>> seen;
  for (int y = 0; y < im.h; y += 2)
    for (int x = 0; x < im.w; x += 2) {
      RGBA c = im.get(x, y);
      if (transparent && c.A != 255) continue;
      // Merges near shades so that they count together: red 203 and 206 both become 200.
      if (based) c.R &= 0xF8, c.G &= 0xF8, c.B &= 0xF8;
      auto [it, fresh] = at.try_emplace(key(c), seen.size());
      if (fresh) seen.push_back({c, 0});
      seen[it->second].second++;
    }
  std::stable_sort(seen.begin(), seen.end(), [](auto& a, auto& b) { return a.second > b.second; });
  std::vector<RGBA> out;
  out.reserve(seen.size());
  for (auto& s : seen) out.push_back(s.first);
  return out;
}

}  // namespace

Err saveGIF(ByteVec& out) {
  const Doc& d = engine.doc;
  const bool clear = engine.transparent;
  const int W = int(d.W), H = int(d.H);
  Image im(W, H);
  render(im, 0);

  PaletteBuilder pal;
  // Goes in first because index 0 is the transparent entry for a.transparent and the pixel loop.
  if (clear) pal.colours.push_back(RGBA{0, 0, 0, 0});
  pal.add(d.Paper);
  for (const RGBA& c : engine.colors) pal.add(c);
  for (const Stroke& s : d.Strokes) {
    if (pal.colours.size() >= 256) break;
    pal.add(s.Ink);
  }
  const bool based = engine.base || !d.Base.empty();
  for (const RGBA& c : byFrequency(im, clear, based)) {
    if (pal.colours.size() >= 256) break;
    pal.add(c);
  }

  codec::GifAnimation a;
  a.w = W, a.h = H;
  a.transparent = clear ? 0 : -1;
  NearestColour nearest(pal.colours);
  for (int f = 0; f < kFrames; f++) {
    // Frame 0 is still in im from the palette step.
    if (f > 0) render(im, f);
    codec::GifFrame fr;
    fr.delay = int(d.Delay);
    // Disposal 2 clears the frame before the next one; otherwise old strokes would show through
    // its transparent pixels.
    fr.disposal = clear ? 2 : 0;
    fr.index.resize(size_t(W) * size_t(H));
    const uint8_t* px = im.px.data();
    for (size_t i = 0; i < fr.index.size(); i++, px += 4) {
      uint8_t c[4] = {px[0], px[1], px[2], px[3]};
      if (clear) {
        // GIF pixels are either transparent or opaque: alpha 127 becomes index 0, 128 a solid
        // colour.
        if (c[3] < 128) {
          fr.index[i] = 0;
          continue;
        }
        // Pixels are premultiplied, so a half-transparent edge would come out too dark without
        // this.
        codec::unpremultiply(c, 1);
      }
      fr.index[i] = nearest.index({c[0], c[1], c[2], 255});
    }
    a.frames.push_back(std::move(fr));
  }
  // Moves the palette out of nearest, so it has to wait until the last pixel is mapped.
  a.palette = std::move(nearest.palette);
  auto gif = encodeGif(a);
  if (!gif) return gif.error();
  out.insert(out.end(), gif->begin(), gif->end());
  return {};
}

}  // namespace tarn
