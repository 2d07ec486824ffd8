#pragma once
// Animated GIF writing, one frame at a time: a global colour table, per-frame
// delay and disposal, an optional transparent entry and endless looping.
#include <cstdint>
#include <memory>
#include <span>

#include "codec/bytes.h"
#include "codec/err.h"
#include "codec/image.h"

namespace tarn::codec {

struct GifFrame {
  std::span<const uint8_t> indices;  // w * h palette indexes, rows top first
  int delay = 0;                     // hundredths of a second
  int disposal = 0;                  // GIF disposal method; 0 gives none
  int transparent = -1;              // palette entry shown transparent, -1 none
};

struct GifWriter {
  GifWriter();
  ~GifWriter();
  GifWriter(const GifWriter&) = delete;
  GifWriter& operator=(const GifWriter&) = delete;

  // The logical screen and the global colour table (1..256 entries; alpha
  // is not stored). Must come first.
  Err begin(int w, int h, std::span<const RGBA> palette);
  // A frame of the screen's size in two steps, so that frames can be
  // compressed side by side: block() makes the frame's bytes (safe to call
  // from several threads at once after begin) and add() writes them, in
  // the order the frames are shown.
  Result<ByteVec> block(const GifFrame& f) const;
  Err add(const ByteVec& block);
  // The finished file.
  Result<ByteVec> finish();

  struct State;
  std::unique_ptr<State> s;
};

}  // namespace tarn::codec
