/*
 * Decodes a picture on first request and shares that image until the map is emptied.
 */
#include "book/thumb_cache.h"

#include <map>

#include "engine/replay.h"

namespace tarn {

namespace {

struct Entry {
  Bytes key;  // keeps the buffer alive, so its address is never reused by another
  std::shared_ptr<const Image> image;
};

std::map<const ByteVec*, Entry>& cache() {
  static std::map<const ByteVec*, Entry> c;
  return c;
}

}  // namespace

std::shared_ptr<const Image> thumbImage(const Bytes& data) {
  if (data.empty()) return nullptr;
  auto& c = cache();
  if (auto it = c.find(data.ref.get()); it != c.end()) return it->second.image;
  auto im = decode(data);
  if (!im) return nullptr;
  auto shown = std::make_shared<const Image>(std::move(*im));
  // A full cache is emptied whole; images already handed out live on through their shared_ptr.
  if (c.size() >= kThumbCacheLimit) c.clear();
  // A larger image, say 1000 x 501, is returned but decoded again next time.
  if (int64_t(shown->w) * shown->h <= kThumbCachePixels) c[data.ref.get()] = Entry{data, shown};
  return shown;
}

size_t thumbCacheSize() { return cache().size(); }
void resetThumbCache() { cache().clear(); }

}  // namespace tarn
