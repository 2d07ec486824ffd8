#pragma once
// The exports' GIF encoder: every frame compressed on the engine's workers,
// then joined into one file (the same bytes as one frame after another).
#include "codec/gif_anim.h"

namespace tarn {

Result<ByteVec> encodeGif(const codec::GifAnimation& a);

}  // namespace tarn
