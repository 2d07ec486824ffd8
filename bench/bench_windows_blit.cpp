// The window copy of a 1920 x 1080 screen (RGBA to the bitmap's blue, green,
// red) against one plain copy of the same bytes.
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
});
