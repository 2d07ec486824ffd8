// The window copy of a 1920 x 1080 screen (RGBA to the bitmap's blue, green,
// red) against one plain copy of the same bytes; and at 2x and 3x (a 1280 x
// 800 screen made 2560 x 1600, 1280 x 720 made 3840 x 2160) against one plain
// copy of the bitmap's bytes; at 125 % and 150 % (drawn at 2x, reduced by
// area) against one plain copy of the bitmap's bytes.
#include <cstring>
#include <vector>

#include "bench.h"
#include "ui/blit.h"

namespace {

// A w x h screen made `scale` times larger, against one plain copy of the
// bitmap's bytes.
void scaled(const char* name, int w, int h, int scale) {
  tarn::Image screen(w, h);
  for (size_t i = 0; i < screen.px.size(); i++) screen.px[i] = uint8_t(i * 5 + (i >> 11));
  std::vector<uint8_t> bitmap, copy(size_t(w) * size_t(h) * size_t(scale * scale) * 4), source(copy.size(), 1);
  double ours = bench::seconds([&] { tarn::screenToBgrxScaled(screen, scale, w * scale, h * scale, bitmap); }, 20);
  double plain = bench::seconds([&] { std::memcpy(copy.data(), source.data(), source.size()); }, 20);
  bench::reportTime(name, "ms", ours * 1e3, plain * 1e3, 2.0);
}

// A w x h screen shown at num / den (drawn at 2x and reduced by area)
// into the device bitmap, against one plain copy of the bitmap's bytes.
void reduced(const char* name, int w, int h, int num, int den) {
  tarn::Image screen(w, h);
  for (size_t i = 0; i < screen.px.size(); i++) screen.px[i] = uint8_t(i * 5 + (i >> 11));
  const tarn::ViewScale s = tarn::fractionScale(num, den);
  const int dw = tarn::deviceSize(w, s), dh = tarn::deviceSize(h, s);
  std::vector<uint8_t> bitmap, copy(size_t(dw) * size_t(dh) * 4), source(copy.size(), 1);
  double ours = bench::seconds([&] { tarn::screenToBgrxAt(screen, s, dw, dh, bitmap); }, 20);
  double plain = bench::seconds([&] { std::memcpy(copy.data(), source.data(), source.size()); }, 20);
  bench::reportTime(name, "ms", ours * 1e3, plain * 1e3, 16.0);
}

}  // namespace

static bench::Register r("windows_blit", [] {
  tarn::Image screen(1920, 1080);
  for (size_t i = 0; i < screen.px.size(); i++) screen.px[i] = uint8_t(i * 7 + (i >> 12));
  std::vector<uint8_t> bitmap, copy(screen.px.size());
  double ours = bench::seconds([&] { tarn::screenToBgrx(screen, bitmap); }, 30);
  double plain = bench::seconds([&] { std::memcpy(copy.data(), screen.px.data(), copy.size()); }, 30);
  bench::reportTime("windows_blit_1920x1080", "ms", ours * 1e3, plain * 1e3, 2.0);

  scaled("windows_blit_2x_2560x1600", 1280, 800, 2);
  scaled("windows_blit_3x_3840x2160", 1280, 720, 3);
  reduced("windows_blit_125_1920x1080", 1536, 864, 5, 4);
  reduced("windows_blit_150_1920x1080", 1280, 720, 3, 2);
  reduced("windows_blit_150_2880x1800", 1920, 1200, 3, 2);
});
