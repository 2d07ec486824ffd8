#pragma once
// Standard base64 with padding, as byte strings are stored in JSON files.
#include <cstdint>
#include <span>
#include <string_view>

#include "codec/bytes.h"

namespace tarn {

inline constexpr size_t base64Length(size_t n) { return (n + 2) / 3 * 4; }
// Writes base64Length(in.size()) characters at out.
void base64Encode(std::span<const uint8_t> in, uint8_t* out);
// Decodes standard padded base64; line breaks are skipped. False when the
// text is not valid base64.
bool base64Decode(std::string_view in, ByteVec& out);

}  // namespace tarn
