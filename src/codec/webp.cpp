// WebP through libwebp: WebPGetInfo reads the size, then the still image is
// decoded straight into the premultiplied result (animations are refused).
#include <webp/decode.h>

#include "codec/formats.h"

namespace tarn::codec {

using namespace detail;

Result<Header> detail::probeWebp(In b) {
  int w = 0, h = 0;
  if (!WebPGetInfo(b.data(), b.size(), &w, &h)) return refuse();
  return sized(Format::webp, w, h);
}

Result<Image> detail::decodeWebp(In b) {
  int w = 0, h = 0;
  if (!WebPGetInfo(b.data(), b.size(), &w, &h) || !sizeOk(w, h)) return refuse();
  Image im(w, h);
  if (!WebPDecodeRGBAInto(b.data(), b.size(), im.px.data(), im.px.size(), w * 4)) return refuse();
  premultiply(im.px.data(), im.px.size() / 4);
  return im;
}

}  // namespace tarn::codec
