#include "engine/tiles.h"

#include <algorithm>
#include <cstring>

namespace tarn {

namespace {
std::atomic<size_t> tileBytes{0};

bool transparent(const uint8_t* p, size_t n) {
  // Premultiplied: a transparent pixel is all zero.
  for (size_t i = 0; i < n; i++)
    if (p[i]) return false;
  return true;
}
}  // namespace

Tile::Tile(size_t bytes) : px(bytes) { tileBytes.fetch_add(bytes, std::memory_order_relaxed); }
Tile::~Tile() { tileBytes.fetch_sub(px.size(), std::memory_order_relaxed); }

TileGrid::TileGrid(int w_, int h_)
    : w(w_), h(h_), cols((w_ + kTileW - 1) / kTileW), rows((h_ + kTileH - 1) / kTileH),
      tiles(size_t(cols) * size_t(rows)) {}

size_t liveTileBytes() { return tileBytes.load(std::memory_order_relaxed); }

void captureRows(const Image& im, const TileGrid* prev, TileGrid& out, int y0, int y1) {
  for (int ty = y0 / kTileH; ty * kTileH < y1; ty++) {
    const int top = ty * kTileH, th = std::min(kTileH, out.h - top);
    for (int tx = 0; tx < out.cols; tx++) {
      const int left = tx * kTileW, tw = std::min(kTileW, out.w - left);
      const size_t rowBytes = size_t(tw) * 4;
      const size_t at = size_t(ty) * size_t(out.cols) + size_t(tx);
      const TileRef* before = prev ? &prev->tiles[at] : nullptr;
      bool same = true, clear = true;
      for (int y = 0; y < th && (same || clear); y++) {
        const uint8_t* src = im.at(left, top + y);
        if (clear && !transparent(src, rowBytes)) clear = false;
        if (same) same = before && *before && std::memcmp(src, (*before)->px.data() + size_t(y) * rowBytes, rowBytes) == 0;
      }
      if (clear) {
        out.tiles[at] = nullptr;
      } else if (same) {
        out.tiles[at] = *before;
      } else {
        auto t = std::make_shared<Tile>(rowBytes * size_t(th));
        for (int y = 0; y < th; y++) std::memcpy(t->px.data() + size_t(y) * rowBytes, im.at(left, top + y), rowBytes);
        out.tiles[at] = std::move(t);
      }
    }
  }
}

void restoreRows(const TileGrid& g, Image& im, int y0, int y1) {
  for (int ty = y0 / kTileH; ty * kTileH < y1; ty++) {
    const int top = ty * kTileH, th = std::min(kTileH, g.h - top);
    for (int tx = 0; tx < g.cols; tx++) {
      const int left = tx * kTileW, tw = std::min(kTileW, g.w - left);
      const size_t rowBytes = size_t(tw) * 4;
      const TileRef& t = g.tiles[size_t(ty) * size_t(g.cols) + size_t(tx)];
      for (int y = 0; y < th; y++) {
        uint8_t* dst = im.at(left, top + y);
        if (t) std::memcpy(dst, t->px.data() + size_t(y) * rowBytes, rowBytes);
        else std::memset(dst, 0, rowBytes);
      }
    }
  }
}

}  // namespace tarn
