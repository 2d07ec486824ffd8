#pragma once
// Raster images of the program: 8-bit RGBA with premultiplied alpha, origin
// (0, 0), rows top to bottom, 4 bytes a pixel without padding; and 8-bit
// alpha masks of the same layout with 1 byte a pixel.
#include <cstdint>
#include <memory>
#include <vector>

namespace tarn {

struct RGBA {
  uint8_t R = 0, G = 0, B = 0, A = 0;
  bool operator==(const RGBA&) const = default;
};

struct Image {
  int w = 0, h = 0;
  std::vector<uint8_t> px;  // w * h * 4, premultiplied

  Image() = default;
  Image(int w_, int h_) : w(w_), h(h_), px(size_t(w_) * size_t(h_) * 4, 0) {}
  uint8_t* at(int x, int y) { return px.data() + (size_t(y) * size_t(w) + size_t(x)) * 4; }
  const uint8_t* at(int x, int y) const { return px.data() + (size_t(y) * size_t(w) + size_t(x)) * 4; }
  uint8_t* row(int y) { return px.data() + size_t(y) * size_t(w) * 4; }
  const uint8_t* row(int y) const { return px.data() + size_t(y) * size_t(w) * 4; }
  RGBA get(int x, int y) const { auto p = at(x, y); return {p[0], p[1], p[2], p[3]}; }
  void set(int x, int y, RGBA c) { auto p = at(x, y); p[0] = c.R; p[1] = c.G; p[2] = c.B; p[3] = c.A; }
  bool operator==(const Image&) const = default;
};

struct Mask {
  int w = 0, h = 0;
  std::vector<uint8_t> a;  // w * h alpha values

  Mask() = default;
  Mask(int w_, int h_) : w(w_), h(h_), a(size_t(w_) * size_t(h_), 0) {}
  uint8_t get(int x, int y) const { return a[size_t(y) * size_t(w) + size_t(x)]; }
  uint8_t& at(int x, int y) { return a[size_t(y) * size_t(w) + size_t(x)]; }
  bool operator==(const Mask&) const = default;
};

using ImageRef = std::shared_ptr<Image>;
using ConstImageRef = std::shared_ptr<const Image>;
using MaskRef = std::shared_ptr<const Mask>;

}  // namespace tarn
