#pragma once
// Animated GIF: an encoder of paletted frames sharing one global colour table
// (per-frame delay and disposal, endless looping, an optional transparent
// index) and a decoder that returns every frame as it is shown.
#include <cstdint>
#include <span>
#include <vector>

#include "codec/bytes.h"
#include "codec/err.h"
#include "codec/image.h"

namespace tarn::codec {

struct GifFrame {
  std::vector<uint8_t> index;  // w * h palette indices, rows top to bottom
  int delay = 0;               // hundredths of a second
  int disposal = 0;            // GIF disposal method: 0 none, 2 restore to background
};

struct GifAnimation {
  int w = 0, h = 0;            // logical screen
  std::vector<RGBA> palette;   // 1..256 entries (alpha ignored)
  std::vector<GifFrame> frames;
  int transparent = -1;        // palette index marked transparent in every frame, or -1
};

// The GIF file; a failure is the encoder's message.
Result<ByteVec> encodeGifAnimation(const GifAnimation& a);
// The same in two steps, so that frames can be compressed side by side:
// the bytes of frame i as they stand in the file (safe to call from several
// threads at once), and the file made of such frames in order.
Result<ByteVec> encodeGifFrame(const GifAnimation& a, size_t i);
Result<ByteVec> joinGifFrames(const GifAnimation& a, std::span<const ByteVec> frames);

// One shown frame: the logical screen after the frame is drawn
// (premultiplied, transparent pixels 0), with its delay.
struct ShownFrame {
  Image im;
  int delay = 0;
};

// Every frame of a GIF as shown, within the decoders' size limits.
Result<std::vector<ShownFrame>> decodeGifFrames(std::span<const uint8_t> b);

}  // namespace tarn::codec
