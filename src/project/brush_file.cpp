/*
 * Converts a Nib to and from JSON text through the shared nib reader and writer, and samples
 * images down to 64 x 64 tips.
 */
#include "project/brush_file.h"

#include <simdjson.h>

#include "project/json_reader.h"
#include "project/json_writer.h"
#include "project/nib_json.h"

namespace tarn {

Result<Nib> parseBrush(std::span<const uint8_t> bytes) {
  simdjson::dom::parser parser;
  json::Element root;
  if (json::parse(parser, bytes, root) || !root.is_object()) return fail(kBadBrush);
  std::optional<Nib> n;
  // A file that reads well can still hold no nib or fields out of range, so all three tests come
  // before the move.
  if (!readNib(root, n) || !n || !valid(n)) return fail(kBadBrush);
  return std::move(*n);
}

ByteVec encodeBrush(const Nib& n) {
  JsonWriter w;
  writeNib(w, n);
  ByteVec out = w.finish();
  if (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

Bytes tipOf(const Image& im) {
  ByteVec alpha(4096), ink(4096);
  bool opaque = true;
  for (int i = 0; i < 4096; i++) {
    // For a 128 pixel wide image, column 63 reads x = 63 * 128 / 64 = 126.
    int x = int(int64_t(i % 64) * im.w / 64), y = int(int64_t(i / 64) * im.h / 64);
    RGBA c = im.get(x, y);
    alpha[size_t(i)] = c.A;
    opaque = opaque && c.A == 255;
    // The standard grey of 16-bit channels, as 8 bits.
    uint32_t r = c.R * 0x101u, g = c.G * 0x101u, b = c.B * 0x101u;
    // The weights add up to 65536, so white gives 255 (ink 0) and black gives 0 (ink 255).
    uint32_t grey = uint32_t((19595ull * r + 38470ull * g + 7471ull * b + (1u << 15)) >> 24);
    ink[size_t(i)] = uint8_t(255 - grey);
  }
  return Bytes(opaque ? std::move(ink) : std::move(alpha));
}

}  // namespace tarn
