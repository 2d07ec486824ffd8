// Every image reader on arbitrary bytes: the header probe and the guarded
// decoder must agree, refuse with the one message, and never touch memory
// outside the input or the picture they return.
#include <cstdint>
#include <cstdlib>

#include "codec/codec.h"

using namespace tarn;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const uint8_t> b(data, size);
  auto header = codec::probe(b);
  auto im = codec::decode(b);
  if (!im) {
    if (im.error().msg != codec::kTooLarge) std::abort();
    return 0;
  }
  // A picture comes only from a readable header of the same size.
  if (!header || header->w != im->w || header->h != im->h) std::abort();
  if (im->px.size() != size_t(im->w) * size_t(im->h) * 4) std::abort();
  // Premultiplied: no colour channel above its alpha.
  for (size_t i = 0; i < im->px.size(); i += 4)
    if (im->px[i] > im->px[i + 3] || im->px[i + 1] > im->px[i + 3] || im->px[i + 2] > im->px[i + 3]) std::abort();
  return 0;
}
