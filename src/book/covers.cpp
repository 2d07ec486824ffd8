#include "book/covers.h"

#include <algorithm>

#include "codec/codec.h"
#include "engine/engine_state.h"
#include "engine/raster.h"
#include "engine/replay.h"
#include "project/pages.h"
#include "project/project_file.h"

namespace tarn {

IRect coverCrop(int w, int h) {
  if (int64_t(h) * kCoverW < int64_t(w) * kCoverH) {
    // Wider than a cover: full height, the sides dropped. At least one
    // column, so that a sliver of an image still makes a cover.
    int keep = std::max(1, int(int64_t(h) * kCoverW / kCoverH));
    int x = (w - keep) / 2;
    return {x, 0, x + keep, h};
  }
  int keep = std::max(1, int(int64_t(w) * kCoverH / kCoverW));
  int y = (h - keep) / 2;
  return {0, y, w, y + keep};
}

namespace {

// The 420 x 528 cover picture of an image.
Image coverPicture(const Image& src) {
  IRect c = coverCrop(src.w, src.h);
  Image part(c.dx(), c.dy());
  copyOnto(part, src, -c.x0, -c.y0);
  Image scaled(kCoverW, kCoverH);
  scaleInto(scaled, part, IRect{0, 0, kCoverW, kCoverH});
  Image cover(kCoverW, kCoverH);
  fill(cover, RGBA{255, 255, 255, 255});
  over(cover, scaled);
  return cover;
}

}  // namespace

Result<Bytes> coverFromFile(const std::string& path) {
  auto data = readImageFile(path);
  if (!data) return std::unexpected(data.error());
  auto im = decode(std::span<const uint8_t>(*data));
  if (!im) return std::unexpected(im.error());
  return Bytes(codec::encodePng(coverPicture(*im)));
}

namespace {
Err useCover(const std::string& path, Bytes& slot) {
  auto cover = coverFromFile(path);
  if (!cover) return cover.error();
  slot = std::move(*cover);
  book.notebook = true;
  engine.dirty = true;
  changed();
  return {};
}
}  // namespace

Err usePhoto(const std::string& path) { return useCover(path, book.jacket); }
Err useBackPhoto(const std::string& path) { return useCover(path, book.back); }

}  // namespace tarn
