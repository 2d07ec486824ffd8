#pragma once
// One layer's compositing step prepared once and run over bands of rows, so
// that render can keep a band of the page in cache across all layers.
#include <cstdint>
#include <memory>

#include "codec/image.h"

namespace tarn {

struct Blender {
  int m = 0;          // blend mode
  int n = 0;          // opacity 0..100
  int coverage = 0;   // mode 0: uniform coverage 0..255
  bool none = true;   // draws nothing
  double sa[256]{};   // n * Sa / 25500
  double osa[256]{};  // 1 - sa
  uint8_t opaqueAlpha[256]{};          // result alpha over an opaque pixel, per Sa
  std::shared_ptr<const uint8_t[]> lut;  // Sa = Da = 255: result per (src.C << 8 | dst.C)
};

Blender makeBlender(int m, int n);
void blendRows(const Blender& b, Image& dst, const Image& src, int y0, int y1);

// Exact round half away from zero, for |v| < 2^62.
inline int64_t roundHalfAway(double v) {
  int64_t t = int64_t(v);
  double f = v - double(t);
  return t + (f >= 0.5) - (f <= -0.5);
}

}  // namespace tarn
