#pragma once
// Slice<T>: a shared list with a length and a capacity over storage that is
// never reallocated in place. Copies share the storage; appending past a
// copy's length is invisible to the copy, and appending beyond the capacity
// moves to new storage. This is what lets undo snapshots, stored pages and
// rescue copies share stroke lists without copying them.
//
// Rule for every caller: never change an element below the length of a list
// that another copy may share; replace the list instead.
#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <vector>

namespace tarn {

template <class T>
struct Slice {
  std::shared_ptr<std::vector<T>> buf;  // storage; its size is the storage capacity
  size_t len = 0;
  size_t cap = 0;                       // capacity this copy may append into

  Slice() = default;
  Slice(std::initializer_list<T> xs) : Slice(std::vector<T>(xs)) {}
  explicit Slice(std::vector<T> v) : buf(std::make_shared<std::vector<T>>(std::move(v))) {
    len = cap = buf->size();
  }
  static Slice emptyList() { Slice s; s.buf = std::make_shared<std::vector<T>>(); return s; }

  bool isNull() const { return !buf; }
  bool empty() const { return len == 0; }
  size_t size() const { return len; }
  const T* begin() const { return buf ? buf->data() : nullptr; }
  const T* end() const { return begin() + len; }
  const T& operator[](size_t i) const { return (*buf)[i]; }
  const T& back() const { return (*buf)[len - 1]; }
  // In-place access: only for elements no other copy can see (at or past
  // every sharer's length), such as the stroke being drawn.
  T& mut(size_t i) { return (*buf)[i]; }
  T& mutBack() { return (*buf)[len - 1]; }

  void reserve(size_t n) {
    if (n <= cap) return;
    auto nb = std::make_shared<std::vector<T>>(n);
    for (size_t i = 0; i < len; i++) (*nb)[i] = (*buf)[i];
    buf = std::move(nb);
    cap = n;
  }
  void push_back(T x) {
    if (len == cap) reserve(std::max<size_t>(4, cap * 2));
    (*buf)[len++] = std::move(x);
  }
  // A copy of the first n elements' view: same storage, length and capacity n.
  Slice prefix(size_t n) const { Slice s = *this; s.len = s.cap = std::min(n, len); return s; }
  void cutCapacity() { cap = len; }
  bool sameList(const Slice& o) const { return buf == o.buf; }
  std::vector<T> vec() const { return std::vector<T>(begin(), end()); }

  bool operator==(const Slice& o) const {
    if (len != o.len) return false;
    // Elements below a sharer's length never change: the same storage holds the same elements.
    if (buf == o.buf) return true;
    for (size_t i = 0; i < len; i++)
      if (!((*this)[i] == o[i])) return false;
    return true;
  }
};

}  // namespace tarn
