#pragma once
// Decoded page thumbnails and covers for the browsers, keyed by the byte
// buffer they came from (stored buffers are never changed in place).
#include <memory>

#include "codec/bytes.h"
#include "codec/image.h"

namespace tarn {

inline constexpr size_t kThumbCacheLimit = 16;
inline constexpr int64_t kThumbCachePixels = 500000;

// The decoded image of a thumbnail, or none for an empty or broken one.
std::shared_ptr<const Image> thumbImage(const Bytes& data);
// Images held now, and back to none.
size_t thumbCacheSize();
void resetThumbCache();

}  // namespace tarn
