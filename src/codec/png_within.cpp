// A PNG decoder alone, for small pictures read from untrusted files (the
// thumbnails of project files): only this format, only up to a given side.
// It stays apart from the dispatcher so that a program needing nothing more
// carries no other decoder.
#include <cstring>

#include "codec/formats.h"

namespace tarn::codec {

Result<Image> decodePngWithin(std::span<const uint8_t> b, int maxSide) {
  if (b.size() < 8 || std::memcmp(b.data(), "\x89PNG\r\n\x1a\n", 8) != 0) return detail::refuse();
  auto h = detail::probePng(b);
  if (!h) return std::unexpected(h.error());
  if (h->w > maxSide || h->h > maxSide) return detail::refuse();
  auto im = detail::decodePng(b);
  if (!im || im->w != h->w || im->h != h->h) return detail::refuse();
  return im;
}

}  // namespace tarn::codec
