/*
 * Encodes GIF frames in parallel, each into its own slot so no lock is needed, then joins them in
 * frame order.
 */
#include "export/gif_encode.h"

#include "engine/workers.h"

namespace tarn {

Result<ByteVec> encodeGif(const codec::GifAnimation& a) {
  std::vector<Result<ByteVec>> blocks(a.frames.size());
  parallelFor(blocks.size(), [&](size_t i) { blocks[i] = codec::encodeGifFrame(a, i); });
  std::vector<ByteVec> done;
  done.reserve(blocks.size());
  for (auto& b : blocks) {
    // The earliest failed frame decides the error, whichever finished first.
    if (!b) return std::unexpected(b.error());
    done.push_back(std::move(*b));
  }
  return codec::joinGifFrames(a, done);
}

}  // namespace tarn
