// The clipboard bitmap reader on arbitrary bytes, as both formats the
// system hands back (CF_DIBV5 and CF_DIB): it refuses with its one message
// or returns a picture within the clipboard's limits.
#include <cstdint>
#include <cstdlib>

#include "ui/clipboard.h"
#include "ui/host.h"

using namespace tarn;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (int format : {kClipDibV5, kClipDib}) {
    auto im = parseDib(std::span<const uint8_t>(data, size), format);
    if (!im) {
      if (im.error().msg != kClipNoBitmap) std::abort();
      continue;
    }
    if (im->w < 1 || im->h < 1 || im->w > kClipMaxSide || im->h > kClipMaxSide ||
        int64_t(im->w) * im->h > kClipMaxPixels || im->px.size() != size_t(im->w) * size_t(im->h) * 4)
      std::abort();
    for (size_t i = 0; i < im->px.size(); i += 4)
      if (im->px[i] > im->px[i + 3] || im->px[i + 1] > im->px[i + 3] || im->px[i + 2] > im->px[i + 3]) std::abort();
  }
  return 0;
}
