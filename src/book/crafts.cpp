/*
 * Draws page decorations as images and orders pages by their written dates. Both pictures start as
 * a fresh image and set only the pixels they need; calendarOrder ranks pages by the number
 * dayNumber makes of each date.
 */
#include "book/crafts.h"

#include <algorithm>
#include <charconv>

#include "engine/noise.h"

namespace tarn {

Image tapePicture(int w, int h, RGBA ink) {
  Image im(w, h);
  const RGBA half{uint8_t(ink.R / 2), uint8_t(ink.G / 2), uint8_t(ink.B / 2), 128};
  // Integer percentages: a height of 100 fills rows 46 to 53, and a very low page may get none.
  for (int y = int(int64_t(h) * 46 / 100); y < int(int64_t(h) * 54 / 100); y++)
    for (int x = w / 4 + y % 4; x < 3 * w / 4 - y % 3; x++) im.set(x, y, half);
  return im;
}

Image tornEdgePicture(int w, int h, RGBA ink) {
  Image im(w, h);
  for (int x = 0; x < w; x++) {
    const double e = noise(x) * 0.009;
    const int n = std::clamp(int((0.05 + 0.018 * wave(42, x / 14.0) + e) * h), 0, h);
    for (int y = h - n; y < h; y++) im.set(x, y, ink);
  }
  return im;
}

std::optional<int64_t> dayNumber(const std::string& date) {
  int part[3] = {0, 0, 0};
  const char* p = date.data();
  const char* end = p + date.size();
  for (int i = 0; i < 3; i++) {
    auto [q, ec] = std::from_chars(p, end, part[i]);
    // from_chars accepts a minus sign, so negative parts are refused here.
    if (ec != std::errc() || q == p || part[i] < 0) return std::nullopt;
    p = q;
    if (i < 2) {
      if (p == end || *p != '/') return std::nullopt;
      p++;
    }
  }
  if (p != end) return std::nullopt;
  // 31/12/2025 becomes 20251231, so comparing numbers compares year first, then month, then day.
  return int64_t(part[2]) * 10000 + part[1] * 100 + part[0];
}

std::vector<int64_t> calendarOrder(const Slice<Doc>& pages, bool starredOnly) {
  std::vector<int64_t> order;
  std::vector<int64_t> day;
  for (size_t i = 0; i < pages.size(); i++) {
    if (starredOnly && !pages[i].Star) continue;
    order.push_back(int64_t(i));
  }
  // Sized by all pages, because the sort looks days up by page index, not by position in order.
  day.resize(pages.size(), -1);
  for (int64_t i : order) day[size_t(i)] = dayNumber(pages[size_t(i)].Date).value_or(-1);
  std::stable_sort(order.begin(), order.end(), [&](int64_t a, int64_t b) { return day[size_t(a)] > day[size_t(b)]; });
  return order;
}

}  // namespace tarn
