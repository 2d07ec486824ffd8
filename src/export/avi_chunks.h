#pragma once
// The chunks of an AVI file with one Motion JPEG stream at a constant rate:
// the headers up to the opening of "movi", the frame chunks and the index.
#include <cstdint>
#include <vector>

#include "codec/bytes.h"

namespace tarn {

struct AviStream {
  int w = 0, h = 0;
  uint32_t frames = 0;     // total video frames
  uint32_t rate = 25;      // frames per second
};

// "RIFF" (size 0) "AVI ", the "hdrl" list, and "LIST" (size 0) "movi".
ByteVec aviHeaders(const AviStream& s);
// Where the "movi" list's size is in the bytes aviHeaders gives.
size_t aviMovieListAt(const ByteVec& headers);
// One "00dc" chunk around a JPEG, padded to an even length.
void aviFrame(ByteVec& out, const ByteVec& jpeg);
// "idx1": for each frame its chunk's offset from the "movi" type and its JPEG length.
ByteVec aviIndex(const std::vector<uint32_t>& offsets, const std::vector<uint32_t>& sizes);

// Little-endian writers and chunk sizes filled in (and padded) on closing.
struct ChunkWriter {
  ByteVec& out;
  void u16(uint32_t v) { out.push_back(uint8_t(v)), out.push_back(uint8_t(v >> 8)); }
  void u32(uint32_t v) { u16(v & 0xFFFF), u16(v >> 16); }
  void tag(const char* t) { out.insert(out.end(), t, t + 4); }
  // Writes the code and a zero size; returns where the chunk starts.
  size_t open(const char* code) {
    size_t at = out.size();
    tag(code);
    u32(0);
    return at;
  }
  size_t list(const char* type) {
    size_t at = open("LIST");
    tag(type);
    return at;
  }
  void close(size_t at) {
    const uint32_t n = uint32_t(out.size() - at - 8);
    for (int i = 0; i < 4; i++) out[at + 4 + size_t(i)] = uint8_t(n >> (8 * i));
    if (out.size() % 2) out.push_back(0);
  }
};

}  // namespace tarn
