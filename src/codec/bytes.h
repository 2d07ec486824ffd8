#pragma once
// Immutable shared byte strings. A stored byte string is never changed in
// place: copies of records share it, and a new value replaces the reference.
// A null reference and an empty string are different values (JSON null vs "").
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace tarn {

using ByteVec = std::vector<uint8_t>;

struct Bytes {
  std::shared_ptr<const ByteVec> ref;

  Bytes() = default;
  Bytes(ByteVec v) : ref(std::make_shared<const ByteVec>(std::move(v))) {}
  static Bytes of(std::span<const uint8_t> s) { return Bytes(ByteVec(s.begin(), s.end())); }
  static Bytes of(std::string_view s) { return Bytes(ByteVec(s.begin(), s.end())); }

  bool isNull() const { return !ref; }
  bool empty() const { return !ref || ref->empty(); }
  size_t size() const { return ref ? ref->size() : 0; }
  const uint8_t* data() const { return ref ? ref->data() : nullptr; }
  std::span<const uint8_t> span() const { return ref ? std::span<const uint8_t>(*ref) : std::span<const uint8_t>(); }
  uint8_t operator[](size_t i) const { return (*ref)[i]; }
  // Content equality (null equals null only).
  bool operator==(const Bytes& o) const {
    if (isNull() || o.isNull()) return isNull() == o.isNull();
    return ref == o.ref || *ref == *o.ref;
  }
  bool sameAs(const Bytes& o) const { return ref == o.ref; }
};

}  // namespace tarn
