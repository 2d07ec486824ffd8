// Format recognition and the guarded decoder: the header is read and the
// size checked before any decoder allocates pixel memory.
#include <cstring>

#include "codec/formats.h"

namespace tarn::codec {

using namespace detail;

Format sniff(std::span<const uint8_t> b) {
  auto starts = [&](const char* s, size_t n, size_t at = 0) {
    return b.size() >= at + n && std::memcmp(b.data() + at, s, n) == 0;
  };
  if (starts("\x89PNG\r\n\x1a\n", 8)) return Format::png;
  if (starts("\xff\xd8\xff", 3)) return Format::jpeg;
  if (starts("GIF87a", 6) || starts("GIF89a", 6)) return Format::gif;
  if (starts("BM", 2)) return Format::bmp;
  if (starts("II*\0", 4) || starts("MM\0*", 4) || starts("II+\0", 4) || starts("MM\0+", 4)) return Format::tiff;
  if (starts("RIFF", 4) && starts("WEBP", 4, 8)) return Format::webp;
  if (starts("8BPS", 4)) return Format::psd;
  return Format::unknown;
}

Result<Header> probe(std::span<const uint8_t> b) {
  switch (sniff(b)) {
    case Format::png: return probePng(b);
    case Format::jpeg: return probeJpeg(b);
    case Format::gif: return probeGif(b);
    case Format::bmp: return probeBmp(b);
    case Format::tiff: return probeTiff(b);
    case Format::webp: return probeWebp(b);
    case Format::psd: return probePsd(b);
    case Format::unknown: break;
  }
  return refuse();
}

Result<Image> decode(std::span<const uint8_t> b) {
  auto h = probe(b);
  if (!h) return std::unexpected(h.error());
  Result<Image> r = refuse();
  switch (h->format) {
    case Format::png: r = decodePng(b); break;
    case Format::jpeg: r = decodeJpeg(b); break;
    case Format::gif: r = decodeGif(b); break;
    case Format::bmp: r = decodeBmp(b); break;
    case Format::tiff: r = decodeTiff(b); break;
    case Format::webp: r = decodeWebp(b); break;
    case Format::psd: r = decodePsd(b); break;
    case Format::unknown: break;
  }
  // Every refusal carries the one message, and the decoded size is always
  // the size that was checked.
  if (!r || r->w != h->w || r->h != h->h) return refuse();
  return r;
}

}  // namespace tarn::codec
