// The window copy of a 1920 x 1080 screen (RGBA to the bitmap's blue, green,
// red) against one plain copy of the same bytes; and at 2x and 3x (a 1280 x
// 800 screen made 2560 x 1600, 1280 x 720 made 3840 x 2160) against one plain
// copy of the bitmap's bytes.
#include <cstring>
#include <vector>

#include "bench.h"
#include "ui/blit.h"

static bench::Register r("windows_blit", [] {
  tarn::Image screen(1920, 1080);
  for (size_t i = 0; i < screen.px.size(); i++) screen.px[i] = uint8_t(i * 7 + (i >> 12));
  std::vector<uint8_t> bitmap, copy(screen.px.size());
  double ours = bench::seconds([&] { tarn::screenToBgrx(screen, bitmap); }, 30);
  double plain = bench::seconds([&] { std::memcpy(copy.data(), screen.px.data(), copy.size()); }, 30);
  bench::reportTime("windows_blit_1920x1080", "ms", ours * 1e3, plain * 1e3, 2.0);

  tarn::Image small(1280, 800);
  for (size_t i = 0; i < small.px.size(); i++) small.px[i] = uint8_t(i * 5 + (i >> 11));
  std::vector<uint8_t> doubled, doubledCopy(size_t(2560) * 1600 * 4), source(doubledCopy.size(), 1);
  double ours2 = bench::seconds([&] { tarn::screenToBgrxScaled(small, 2, 2560, 1600, doubled); }, 30);
  double plain2 = bench::seconds([&] { std::memcpy(doubledCopy.data(), source.data(), source.size()); }, 30);
  bench::reportTime("windows_blit_2x_2560x1600", "ms", ours2 * 1e3, plain2 * 1e3, 2.0);

  tarn::Image hd(1280, 720);
  for (size_t i = 0; i < hd.px.size(); i++) hd.px[i] = uint8_t(i * 3 + (i >> 10));
  std::vector<uint8_t> tripled, tripledCopy(size_t(3840) * 2160 * 4), source3(tripledCopy.size(), 1);
  double ours3 = bench::seconds([&] { tarn::screenToBgrxScaled(hd, 3, 3840, 2160, tripled); }, 20);
  double plain3 = bench::seconds([&] { std::memcpy(tripledCopy.data(), source3.data(), source3.size()); }, 20);
  bench::reportTime("windows_blit_3x_3840x2160", "ms", ours3 * 1e3, plain3 * 1e3, 2.0);
});
