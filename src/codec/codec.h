#pragma once
// Image codecs over the system libraries. Every decoder reads only the header
// first and refuses images over the limits before allocating anything.
// Images are premultiplied in memory; files hold straight alpha.
#include <cstdint>
#include <span>

#include "codec/bytes.h"
#include "codec/err.h"
#include "codec/image.h"

namespace tarn::codec {

inline constexpr int kMaxSide = 10000;
inline constexpr int64_t kMaxPixels = 30000000;
inline constexpr const char* kTooLarge = "Imagen demasiado grande o dañada";

enum class Format { unknown, png, jpeg, gif, bmp, tiff, webp, psd };

struct Header {
  int w = 0, h = 0;
  Format format = Format::unknown;
};

// Recognises the format from the first bytes.
Format sniff(std::span<const uint8_t> b);

// Reads only the header. Fails with kTooLarge when it cannot be read or the
// size is over the limits.
Result<Header> probe(std::span<const uint8_t> b);

// Decodes PNG, JPEG, GIF (first frame), BMP, TIFF, WebP or the flattened
// composite of a PSD. Fails with kTooLarge (header unreadable or too large)
// or the decoder's own message.
Result<Image> decode(std::span<const uint8_t> b);

// A PNG of at most maxSide pixels a side, and no other format; anything
// else fails with kTooLarge.
Result<Image> decodePngWithin(std::span<const uint8_t> b, int maxSide);

// PNG encoders. `fast` is the setting for interactive payloads (stencils,
// rasters, thumbnails, masks); `standard` is libpng's default compression.
enum class PngLevel { fast, standard };
ByteVec encodePng(const Image& im, PngLevel level = PngLevel::fast);
// RGB PNG without alpha (screenshots), from a premultiplied image over black.
ByteVec encodePngRgb(const Image& im);
// An 8-bit grey+alpha-free mask as PNG: alpha = mask (white colour).
ByteVec encodeMaskPng(const Mask& m);

// BMP (24-bit when opaque, else 32-bit with straight alpha) and uncompressed
// TIFF (RGB when opaque, else RGBA with straight alpha).
ByteVec encodeBmp(const Image& im);
ByteVec encodeTiff(const Image& im);

// Baseline JPEG of the image composited over white, quality 1..100.
ByteVec encodeJpeg(const Image& im, int quality);

// Straight <-> premultiplied conversion of RGBA bytes in place.
void premultiply(uint8_t* px, size_t pixels);
void unpremultiply(uint8_t* px, size_t pixels);

}  // namespace tarn::codec
