// The Linux window's frame: the 1920x1080 screen image converted into the
// cairo surface and painted onto an image surface (as the window's double
// buffer receives it), against one plain copy of the screen image.
#include <cairo.h>

#include <cstring>
#include <vector>

#include "bench.h"
#include "platform/gtk/frame_gtk.h"

namespace {

using namespace tarn;

constexpr int kW = 1920, kH = 1080;

Image screenLike() {
  Image im(kW, kH);
  for (int y = 0; y < kH; y++)
    for (int x = 0; x < kW; x++)
      im.set(x, y, {uint8_t(x * 7 + y), uint8_t(x ^ y), uint8_t(y * 3), 255});
  return im;
}

bench::Register frame("gtk frame 1920x1080 vs memcpy", [] {
  Image screen = screenLike();
  cairo_surface_t* window = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kW, kH);
  cairo_t* cr = cairo_create(window);
  linux_host::FrameSurface f;
  double ours = bench::seconds([&] { linux_host::paintFrame(cr, screen, f); }, 30);
  std::vector<uint8_t> copy(screen.px.size());
  double ref = bench::seconds([&] { std::memcpy(copy.data(), screen.px.data(), copy.size()); }, 30);
  bench::reportTime("gtk frame 1920x1080 vs memcpy", "ms", ours * 1e3, ref * 1e3, 2.0);
  linux_host::releaseFrame(f);
  cairo_destroy(cr);
  cairo_surface_destroy(window);
});

}  // namespace
