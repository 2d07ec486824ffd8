#pragma once
// Frame images kept as grids of tiles that keyframes share. A keyframe of a
// slot points at tiles; a tile that did not change since the keyframe before
// it is that keyframe's tile, so a keyframe costs only the tiles its strokes
// changed. Transparent tiles are held as nothing.
//
// Tiles are 64 pixels wide and 8 rows high: replay bands are multiples of 8
// rows, so each band captures and restores whole tiles of its own.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "codec/image.h"

namespace tarn {

inline constexpr int kTileW = 64;
inline constexpr int kTileH = 8;

struct Tile {
  std::vector<uint8_t> px;  // the tile's rows, its own width a row
  explicit Tile(size_t bytes);
  ~Tile();
  Tile(const Tile&) = delete;
  Tile& operator=(const Tile&) = delete;
};
using TileRef = std::shared_ptr<const Tile>;

struct TileGrid {
  int w = 0, h = 0;
  int cols = 0, rows = 0;
  std::vector<TileRef> tiles;  // rows x cols, row-major; none = transparent
  TileGrid(int w_, int h_);
};
using TileGridRef = std::shared_ptr<const TileGrid>;

// Bytes of tile pixels alive in the whole program (every grid's tiles,
// counted once however many grids share them).
size_t liveTileBytes();

// Fills the tiles of rows [y0, y1) (multiples of kTileH, or y1 = h) of out
// from im: transparent tiles stay none, tiles equal to prev's are shared.
void captureRows(const Image& im, const TileGrid* prev, TileGrid& out, int y0, int y1);
// Copies rows [y0, y1) of the grid into im (same size).
void restoreRows(const TileGrid& g, Image& im, int y0, int y1);

}  // namespace tarn
