/*
 * Writes and reads whole GIF animations in memory through giflib. Encoding works frame by frame:
 * encodeGifFrame builds a complete one-frame file and cuts out the frame's own bytes, and
 * joinGifFrames puts such pieces behind one shared header. Both open their file through
 * openScreen, so the pieces must come from an animation with the same screen and palette as the
 * one passed to the join. Decoding replays the frames on one screen and keeps a full picture of
 * each.
 */
#include "codec/gif_anim.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>

#include "codec/formats.h"
#include "codec/gif_source.h"

namespace tarn::codec {

using namespace detail;

namespace {

// giflib takes a returned count other than n as a write error.
int appendBytes(GifFileType* g, const GifByteType* p, int n) {
  auto* out = static_cast<ByteVec*>(g->UserData);
  out->insert(out->end(), p, p + n);
  return n;
}

constexpr const char* kEncodeFailed = "No se pudo escribir el GIF";

// The colour table padded with black to the power of two GIF needs.
ColorMapObject* colourTable(const std::vector<RGBA>& pal) {
  // Five colours give a table of 8, and a single colour still gives 2.
  int n = 2;
  while (n < int(pal.size())) n *= 2;
  ColorMapObject* map = GifMakeMapObject(n, nullptr);
  if (!map) return nullptr;
  for (int i = 0; i < n; i++) {
    RGBA c = i < int(pal.size()) ? pal[size_t(i)] : RGBA{};
    map->Colors[i] = GifColorType{c.R, c.G, c.B};
  }
  return map;
}

}  // namespace

namespace {

// GIF stores screen sides in 16 bits and pixel indices in 8, hence the limits of 65535 and 256.
bool validScreen(const GifAnimation& a) {
  return a.w > 0 && a.h > 0 && a.w <= 65535 && a.h <= 65535 && !a.palette.empty() && a.palette.size() <= 256;
}

// Opens a GIF in memory with the animation's screen and colour table.
GifFileType* openScreen(const GifAnimation& a, ByteVec& out) {
  int err = 0;
  GifFileType* g = EGifOpen(&out, appendBytes, &err);
  if (!g) return nullptr;
  // Must precede EGifPutScreenDesc, which writes the version signature; true selects GIF89, the
  // version that has extension blocks.
  EGifSetGifVersion(g, true);
  ColorMapObject* map = colourTable(a.palette);
  const bool ok = map && EGifPutScreenDesc(g, a.w, a.h, 8, 0, map) == GIF_OK;
  // giflib keeps its own copy of the table, so this one is freed on success and failure alike.
  GifFreeMapObject(map);
  if (!ok) {
    EGifCloseFile(g, &err);
    return nullptr;
  }
  return g;
}

}  // namespace

Result<ByteVec> encodeGifFrame(const GifAnimation& a, size_t i) {
  if (!validScreen(a) || i >= a.frames.size()) return fail(kEncodeFailed);
  const GifFrame& f = a.frames[i];
  // The row loop below reads a.w indices for each of a.h rows, so the buffer must hold exactly
  // that many.
  if (f.index.size() != size_t(a.w) * size_t(a.h)) return fail(kEncodeFailed);
  // A file of this one frame: the frame's bytes lie between the colour
  // table and the trailer, and compress the same as in the whole file (each
  // image starts its own code table).
  ByteVec one;
  GifFileType* g = openScreen(a, one);
  if (!g) return fail(kEncodeFailed);
  // Header, screen descriptor and colour table are already in the buffer, so the frame starts at
  // this offset.
  const size_t head = one.size();
  const int delay = std::clamp(f.delay, 0, 65535);
  // Disposal sits above the transparency flag: disposal 2 with a transparent index gives 2 << 2 |
  // 1 = 9. The delay goes low byte first, so 300 becomes 44, 1.
  const GifByteType gce[4] = {GifByteType((std::clamp(f.disposal, 0, 7) << 2) | (a.transparent >= 0 ? 1 : 0)),
                              GifByteType(delay & 255), GifByteType(delay >> 8),
                              GifByteType(a.transparent >= 0 ? a.transparent : 0)};
  bool ok = EGifPutExtension(g, GRAPHICS_EXT_FUNC_CODE, 4, gce) == GIF_OK &&
            EGifPutImageDesc(g, 0, 0, a.w, a.h, false, nullptr) == GIF_OK;
  for (int y = 0; ok && y < a.h; y++)
    ok = EGifPutLine(g, const_cast<GifPixelType*>(f.index.data() + size_t(y) * size_t(a.w)), a.w) == GIF_OK;
  int err = 0;
  // The close comes first in the condition so that g is released even after an earlier failure. It
  // also appends the trailer.
  if (EGifCloseFile(g, &err) != GIF_OK || !ok || one.size() <= head) return fail(kEncodeFailed);
  // Leaves out the trailer byte, since joinGifFrames gets its own when it closes the file.
  return ByteVec(one.begin() + ptrdiff_t(head), one.end() - 1);
}

Result<ByteVec> joinGifFrames(const GifAnimation& a, std::span<const ByteVec> frames) {
  if (!validScreen(a)) return fail(kEncodeFailed);
  ByteVec out;
  GifFileType* g = openScreen(a, out);
  if (!g) return fail(kEncodeFailed);
  // The loop extension: repeat forever.
  static const GifByteType netscape[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
  static const GifByteType forever[] = {1, 0, 0};
  bool ok = EGifPutExtensionLeader(g, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
            EGifPutExtensionBlock(g, 11, netscape) == GIF_OK && EGifPutExtensionBlock(g, 3, forever) == GIF_OK &&
            EGifPutExtensionTrailer(g) == GIF_OK;
  // giflib has written all it holds: the frames' bytes join the file here.
  for (const ByteVec& f : frames) out.insert(out.end(), f.begin(), f.end());
  int err = 0;
  // Closing appends the trailer, so it has to come after the frames' bytes.
  if (EGifCloseFile(g, &err) != GIF_OK || !ok) return fail(kEncodeFailed);
  return out;
}

Result<ByteVec> encodeGifAnimation(const GifAnimation& a) {
  std::vector<ByteVec> frames;
  for (size_t i = 0; i < a.frames.size(); i++) {
    auto f = encodeGifFrame(a, i);
    if (!f) return f;
    frames.push_back(std::move(*f));
  }
  return joinGifFrames(a, frames);
}

Result<std::vector<ShownFrame>> decodeGifFrames(std::span<const uint8_t> b) {
  GifSource src{b.data(), b.size(), 0};
  int err = 0;
  GifFileType* g = DGifOpen(&src, readGifBytes, &err);
  if (!g) return refuse();
  struct Closer {
    GifFileType* g;
    ~Closer() {
      int e = 0;
      DGifCloseFile(g, &e);
    }
  } closer{g};
  if (!sizeOk(g->SWidth, g->SHeight) || DGifSlurp(g) != GIF_OK) return refuse();
  const int W = g->SWidth, H = g->SHeight;
  // Every frame is returned as a full screen, so the total is bounded too: a 1000 x 1000 screen
  // allows 1920 frames. The 64-bit product can't wrap as an int would.
  if (int64_t(g->ImageCount) * W * H > 64 * kMaxPixels) return refuse();
  std::vector<ShownFrame> out;
  Image screen(W, H);
  for (int i = 0; i < g->ImageCount; i++) {
    const SavedImage& s = g->SavedImages[i];
    const GifImageDesc& d = s.ImageDesc;
    const ColorMapObject* map = d.ColorMap ? d.ColorMap : g->SColorMap;
    if (!map || !s.RasterBits) return refuse();
    GraphicsControlBlock gcb{};
    // A frame without a graphic control block leaves gcb as set here, and this value matches no
    // pixel index.
    gcb.TransparentColor = NO_TRANSPARENT_COLOR;
    DGifSavedExtensionToGCB(g, i, &gcb);
    // Taken before drawing, and only when this frame's disposal needs it, to spare a screen copy.
    const Image before = gcb.DisposalMode == DISPOSE_PREVIOUS ? screen : Image();
    for (int y = 0; y < d.Height; y++) {
      const int sy = d.Top + y;
      if (sy < 0 || sy >= H) continue;
      for (int x = 0; x < d.Width; x++) {
        const int sx = d.Left + x;
        const int idx = s.RasterBits[size_t(y) * size_t(d.Width) + size_t(x)];
        if (sx < 0 || sx >= W || idx == gcb.TransparentColor) continue;
        uint8_t* o = screen.at(sx, sy);
        if (idx < map->ColorCount) {
          const GifColorType& c = map->Colors[idx];
          o[0] = c.Red, o[1] = c.Green, o[2] = c.Blue;
        } else {
          // The pixel may hold an earlier frame's colour, so black has to be written explicitly.
          o[0] = o[1] = o[2] = 0;
        }
        o[3] = 255;
      }
    }
    // Stored before disposal, which only changes what the next frame is drawn on.
    out.push_back({screen, gcb.DelayTime});
    if (gcb.DisposalMode == DISPOSE_BACKGROUND) {
      // A frame may reach past the screen, so the cleared rectangle is clipped to it.
      for (int y = std::max(0, d.Top); y < std::min(H, d.Top + d.Height); y++)
        for (int x = std::max(0, d.Left); x < std::min(W, d.Left + d.Width); x++) std::memset(screen.at(x, y), 0, 4);
    } else if (gcb.DisposalMode == DISPOSE_PREVIOUS) {
      screen = before;
    }
  }
  if (out.empty()) return refuse();
  return out;
}

}  // namespace tarn::codec
