// Straight <-> premultiplied alpha. Premultiplying rounds with
// (c * a + 127) / 255; unpremultiplying rounds to nearest with
// (c * 255 + a / 2) / a, capped at 255. The pair is exact on valid
// premultiplied pixels: premultiply(unpremultiply(p)) == p whenever c <= a.
#include <algorithm>
#include <cstring>

#include "codec/formats.h"

namespace tarn::codec {
namespace {

struct Tables {
  uint8_t mul[256][256];  // [a][c] -> premultiplied
  uint8_t div[256][256];  // [a][c] -> straight
  Tables() {
    for (int a = 0; a < 256; a++)
      for (int c = 0; c < 256; c++) {
        mul[a][c] = uint8_t((c * a + 127) / 255);
        div[a][c] = a == 0 ? 0 : uint8_t(std::min(255, (c * 255 + a / 2) / a));
      }
  }
};

const Tables& tables() {
  static const Tables t;
  return t;
}

}  // namespace

void premultiply(uint8_t* px, size_t pixels) {
  const auto& t = tables();
  for (size_t i = 0; i < pixels; i++, px += 4) {
    uint8_t a = px[3];
    if (a == 255) continue;
    const uint8_t* m = t.mul[a];
    px[0] = m[px[0]];
    px[1] = m[px[1]];
    px[2] = m[px[2]];
  }
}

void unpremultiply(uint8_t* px, size_t pixels) { detail::unpremultiplyRow(px, px, pixels); }

namespace detail {

void unpremultiplyRow(const uint8_t* src, uint8_t* dst, size_t pixels) {
  const auto& t = tables();
  for (size_t i = 0; i < pixels; i++, src += 4, dst += 4) {
    uint8_t a = src[3];
    if (a == 255) {
      if (dst != src) std::memcpy(dst, src, 4);
      continue;
    }
    const uint8_t* d = t.div[a];
    dst[0] = d[src[0]];
    dst[1] = d[src[1]];
    dst[2] = d[src[2]];
    dst[3] = a;
  }
}

void clampToAlpha(uint8_t* px, size_t pixels) {
  for (size_t i = 0; i < pixels; i++, px += 4) {
    uint8_t a = px[3];
    px[0] = std::min(px[0], a);
    px[1] = std::min(px[1], a);
    px[2] = std::min(px[2], a);
  }
}

}  // namespace detail
}  // namespace tarn::codec
