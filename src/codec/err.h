#pragma once
// Error values of the program: the text is the Spanish user-facing message,
// which is also the key of the translation table. An empty text means success.
#include <expected>
#include <string>
#include <utility>

namespace tarn {

struct Err {
  std::string msg;
  Err() = default;
  Err(std::string m) : msg(std::move(m)) {}
  Err(const char* m) : msg(m) {}
  explicit operator bool() const { return !msg.empty(); }
  bool operator==(const Err&) const = default;
};

template <class T>
using Result = std::expected<T, Err>;

inline std::unexpected<Err> fail(std::string m) { return std::unexpected<Err>(Err(std::move(m))); }

}  // namespace tarn
