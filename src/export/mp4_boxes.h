#pragma once
// The boxes of a single-track Motion JPEG MP4: the file type, the media data
// header and the movie box that indexes the JPEG samples.
#include <cstdint>
#include <vector>

#include "codec/bytes.h"

namespace tarn {

// What the movie box describes. Offsets are absolute file positions; when
// one passes 4 GiB the chunk offsets are written 64-bit ("co64").
struct Mp4Track {
  int w = 0, h = 0;
  uint32_t timescale = 100;                            // units per second
  std::vector<std::pair<uint32_t, uint32_t>> times;    // (sample count, delta) runs, in order
  std::vector<uint32_t> sizes;                          // byte length of every sample
  std::vector<uint64_t> offsets;                        // file position of every sample
};

// "ftyp": 24 bytes.
ByteVec mp4FileType();
// "moov" with everything inside it.
ByteVec mp4Movie(const Mp4Track& t);
// The 16 bytes before the samples of a streamed file, once their total
// length is known: a free box and the 8-byte "mdat" header, or past 4 GiB
// one "mdat" header with a 64-bit size.
ByteVec mp4StreamedDataHeader(uint64_t payload);

// Big-endian writers and box sizes filled in on closing.
struct BoxWriter {
  ByteVec& out;
  void u8(uint8_t v) { out.push_back(v); }
  void u16(uint32_t v) { u8(uint8_t(v >> 8)), u8(uint8_t(v)); }
  void u32(uint32_t v) { u16(v >> 16), u16(v & 0xFFFF); }
  void u64(uint64_t v) { u32(uint32_t(v >> 32)), u32(uint32_t(v)); }
  void tag(const char* t) { out.insert(out.end(), t, t + 4); }
  void zeros(size_t n) { out.insert(out.end(), n, 0); }
  // Writes a zero size and the type; returns where the box starts.
  size_t open(const char* type) {
    size_t at = out.size();
    u32(0);
    tag(type);
    return at;
  }
  // Overwrites the box's size with its final length.
  void close(size_t at) {
    const uint32_t n = uint32_t(out.size() - at);
    for (int i = 0; i < 4; i++) out[at + size_t(i)] = uint8_t(n >> (24 - 8 * i));
  }
};

}  // namespace tarn
