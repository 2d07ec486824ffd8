#pragma once
// Readers of the numbers and four-character codes in written container files.
#include <cstdint>
#include <string>

#include "codec/bytes.h"

namespace containertest {

inline uint32_t be32(const tarn::ByteVec& b, size_t at) {
  return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}
inline uint32_t le32(const tarn::ByteVec& b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
inline std::string tag(const tarn::ByteVec& b, size_t at) {
  return std::string(b.begin() + long(at), b.begin() + long(at) + 4);
}

}  // namespace containertest
