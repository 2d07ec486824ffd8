// GIF through giflib's record-level reader: only the first frame is decoded,
// composited on a transparent logical screen; the transparent index of the
// frame's graphic control block gives alpha 0. The frame itself must also be
// within the size limits, so a tiny file cannot demand endless decoding.
#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "codec/formats.h"
#include "codec/gif_source.h"

namespace tarn::codec {

using namespace detail;

namespace {

struct File {
  GifFileType* g = nullptr;
  ~File() {
    int err = 0;
    if (g) DGifCloseFile(g, &err);
  }
};

// Reads the rows of the current frame into the screen image.
bool readFrame(GifFileType* g, int transparent, Image& im) {
  const GifImageDesc& d = g->Image;
  const ColorMapObject* map = d.ColorMap ? d.ColorMap : g->SColorMap;
  if (!map || !map->Colors) return false;
  std::vector<GifPixelType> line(size_t(d.Width));
  // Interlaced frames store rows in four passes.
  static const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
  int passes = d.Interlace ? 4 : 1;
  for (int pass = 0; pass < passes; pass++) {
    int first = d.Interlace ? start[pass] : 0, by = d.Interlace ? step[pass] : 1;
    for (int r = first; r < d.Height; r += by) {
      if (DGifGetLine(g, line.data(), d.Width) != GIF_OK) return false;
      int y = d.Top + r;
      if (y < 0 || y >= im.h) continue;
      for (int x = 0; x < d.Width; x++) {
        int sx = d.Left + x, idx = line[size_t(x)];
        if (sx < 0 || sx >= im.w || idx == transparent) continue;
        uint8_t* o = im.at(sx, y);
        if (idx < map->ColorCount) {
          const GifColorType& c = map->Colors[idx];
          o[0] = c.Red;
          o[1] = c.Green;
          o[2] = c.Blue;
        }
        o[3] = 255;  // indices past the colour table read as black
      }
    }
  }
  return true;
}

}  // namespace

Result<Header> detail::probeGif(In b) {
  if (b.size() < 13) return refuse();
  return sized(Format::gif, le16(b.data() + 6), le16(b.data() + 8));
}

Result<Image> detail::decodeGif(In b) {
  GifSource src{b.data(), b.size(), 0};
  File f;
  int err = 0;
  f.g = DGifOpen(&src, readGifBytes, &err);
  if (!f.g || !sizeOk(f.g->SWidth, f.g->SHeight)) return refuse();
  Image im;
  int transparent = -1;
  for (;;) {
    GifRecordType type;
    if (DGifGetRecordType(f.g, &type) != GIF_OK) return refuse();
    if (type == IMAGE_DESC_RECORD_TYPE) {
      if (DGifGetImageDesc(f.g) != GIF_OK || !sizeOk(f.g->Image.Width, f.g->Image.Height)) return refuse();
      im = Image(f.g->SWidth, f.g->SHeight);
      if (!readFrame(f.g, transparent, im)) return refuse();
      break;
    }
    if (type != EXTENSION_RECORD_TYPE) return refuse();  // trailer before any frame
    int code = 0;
    GifByteType* ext = nullptr;
    if (DGifGetExtension(f.g, &code, &ext) != GIF_OK) return refuse();
    if (code == GRAPHICS_EXT_FUNC_CODE && ext && ext[0] >= 4) transparent = (ext[1] & 1) ? ext[4] : -1;
    while (ext)
      if (DGifGetExtensionNext(f.g, &ext) != GIF_OK) return refuse();
  }
  return im;  // alpha is 0 or 255 only: already premultiplied
}

}  // namespace tarn::codec
