#pragma once
// Private to the codec sources: byte readers, the size limit check and the
// per-format probes and decoders that the dispatcher in probe.cpp calls.
#include <cstdint>
#include <span>

#include "codec/codec.h"

namespace tarn::codec::detail {

using In = std::span<const uint8_t>;

inline uint16_t le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
inline uint32_t le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
inline uint64_t le64(const uint8_t* p) { return uint64_t(le32(p)) | uint64_t(le32(p + 4)) << 32; }
inline uint16_t be16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }
inline uint32_t be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]); }
inline uint64_t be64(const uint8_t* p) { return uint64_t(be32(p)) << 32 | uint64_t(be32(p + 4)); }

// Little-endian writers of the BMP and TIFF encoders.
inline void putLe16(ByteVec& b, uint32_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
inline void putLe32(ByteVec& b, uint32_t v) {
  putLe16(b, v & 0xffff);
  putLe16(b, v >> 16);
}

// True when a w x h image is within the program's limits (and not empty).
inline bool sizeOk(int64_t w, int64_t h) {
  return w > 0 && h > 0 && w <= kMaxSide && h <= kMaxSide && w * h <= kMaxPixels;
}

inline std::unexpected<Err> refuse() { return fail(kTooLarge); }

// The header of format f, or the refusal when the size is over the limits.
inline Result<Header> sized(Format f, int64_t w, int64_t h) {
  if (!sizeOk(w, h)) return refuse();
  return Header{int(w), int(h), f};
}

// Header-only readers: they read a few bytes and allocate nothing.
Result<Header> probePng(In b);
Result<Header> probeJpeg(In b);
Result<Header> probeGif(In b);
Result<Header> probeBmp(In b);
Result<Header> probeTiff(In b);
Result<Header> probeWebp(In b);
Result<Header> probePsd(In b);

// Full decoders to premultiplied RGBA. Each checks the size again from the
// header it reads itself before allocating pixel memory.
Result<Image> decodePng(In b);
Result<Image> decodeJpeg(In b);
Result<Image> decodeGif(In b);
Result<Image> decodeBmp(In b);
Result<Image> decodeTiff(In b);
Result<Image> decodeWebp(In b);
Result<Image> decodePsd(In b);

// Writes `pixels` pixels of straight RGBA from premultiplied `src` to `dst`
// (which may be `src`).
void unpremultiplyRow(const uint8_t* src, uint8_t* dst, size_t pixels);
// Clamps colour channels of premultiplied RGBA to their alpha.
void clampToAlpha(uint8_t* px, size_t pixels);

}  // namespace tarn::codec::detail
