#pragma once
// Private to the codec sources: giflib reading from bytes in memory.
#include <gif_lib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace tarn::codec::detail {

struct GifSource {
  const uint8_t* p;
  size_t n, pos;
};

// giflib's input function over a GifSource in UserData.
inline int readGifBytes(GifFileType* g, GifByteType* out, int len) {
  auto* s = static_cast<GifSource*>(g->UserData);
  size_t k = std::min(size_t(len < 0 ? 0 : len), s->n - s->pos);
  std::memcpy(out, s->p + s->pos, k);
  s->pos += k;
  return int(k);
}

}  // namespace tarn::codec::detail
