// The Linux window's frame copy: the screen lands at the top-left corner of
// the cairo context, swizzled to cairo's pixels, only inside the clip, with
// the fourth byte opaque on targets that have alpha, whether it is written
// straight into an image target or painted through cairo.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/gtk/frame_gtk.h"
#include "ui/blit.h"

using namespace tarn;
using namespace tarn::linux_host;

namespace {

constexpr int kW = 37, kH = 23;        // the screen: odd sizes, not a multiple of the SIMD width
constexpr int kTW = 50, kTH = 40;      // the target surface
constexpr uint32_t kBefore = 0xFF102030;  // the target's pixels before the frame

Image screenImage() {
  Image im(kW, kH);
  for (int y = 0; y < kH; y++)
    for (int x = 0; x < kW; x++) im.set(x, y, {uint8_t(x * 5), uint8_t(y * 9), uint8_t(x + y), uint8_t(x & 1 ? 255 : 128)});
  return im;
}

uint32_t pixelOf(cairo_surface_t* s, int x, int y) {
  uint32_t v;
  std::memcpy(&v, cairo_image_surface_get_data(s) + size_t(y) * size_t(cairo_image_surface_get_stride(s)) + size_t(x) * 4, 4);
  return v;
}

void fill(cairo_surface_t* s) {
  cairo_surface_flush(s);
  for (int y = 0; y < cairo_image_surface_get_height(s); y++)
    for (int x = 0; x < cairo_image_surface_get_width(s); x++)
      std::memcpy(cairo_image_surface_get_data(s) + size_t(y) * size_t(cairo_image_surface_get_stride(s)) + size_t(x) * 4,
                  &kBefore, 4);
  cairo_surface_mark_dirty(s);
}

struct FrameCase {
  const char* what;
  cairo_format_t format;
  int dx, dy;                           // where the screen's corner lands on the target
  std::function<void(cairo_t*)> prepare;  // transform and clip of the context
  int cx0, cy0, cx1, cy1;               // the clip, in target pixels
  bool viaRecording;                    // draw into a recording surface, then replay it
};

// Checks every target pixel against the screen it should show.
void expectFrame(const FrameCase& s, cairo_surface_t* target, const Image& screen) {
  for (int y = 0; y < kTH; y++)
    for (int x = 0; x < kTW; x++) {
      int sx = x - s.dx, sy = y - s.dy;
      bool inClip = x >= s.cx0 && x < s.cx1 && y >= s.cy0 && y < s.cy1;
      bool onScreen = sx >= 0 && sy >= 0 && sx < screen.w && sy < screen.h;
      uint32_t want = kBefore;
      if (inClip && onScreen) {
        RGBA c = screen.get(sx, sy);
        want = 0xFF000000u | uint32_t(c.R) << 16 | uint32_t(c.G) << 8 | c.B;
      }
      uint32_t got = pixelOf(target, x, y);
      if (s.format == CAIRO_FORMAT_RGB24) got |= 0xFF000000u, want |= 0xFF000000u;  // the byte cairo ignores
      ASSERT_EQ(got, want) << s.what << " at " << x << "," << y;
    }
}

TEST(GtkFrame, ScreenLandsAtTheContextOriginInsideTheClip) {
  const FrameCase setups[] = {
      {"plain RGB24 target", CAIRO_FORMAT_RGB24, 0, 0, [](cairo_t*) {}, 0, 0, kTW, kTH, false},
      {"ARGB32 target is made opaque", CAIRO_FORMAT_ARGB32, 0, 0, [](cairo_t*) {}, 0, 0, kTW, kTH, false},
      {"translated context", CAIRO_FORMAT_RGB24, 5, 3, [](cairo_t* cr) { cairo_translate(cr, 5, 3); }, 0, 0, kTW, kTH,
       false},
      {"translated past the target's edge", CAIRO_FORMAT_RGB24, 30, 25,
       [](cairo_t* cr) { cairo_translate(cr, 30, 25); }, 0, 0, kTW, kTH, false},
      {"translated before the target's corner", CAIRO_FORMAT_ARGB32, -4, -6,
       [](cairo_t* cr) { cairo_translate(cr, -4, -6); }, 0, 0, kTW, kTH, false},
      {"two clip rectangles", CAIRO_FORMAT_RGB24, 0, 0,
       [](cairo_t* cr) {
         cairo_rectangle(cr, 2, 3, 10, 4);
         cairo_clip(cr);
       },
       2, 3, 12, 7, false},
      {"through cairo (recording target)", CAIRO_FORMAT_ARGB32, 0, 0, [](cairo_t*) {}, 0, 0, kTW, kTH, true},
      {"through cairo, clipped", CAIRO_FORMAT_RGB24, 0, 0,
       [](cairo_t* cr) {
         cairo_rectangle(cr, 8, 1, 20, 9);
         cairo_clip(cr);
       },
       8, 1, 28, 10, true},
  };
  Image screen = screenImage();
  for (const FrameCase& s : setups) {
    cairo_surface_t* target = cairo_image_surface_create(s.format, kTW, kTH);
    fill(target);
    FrameSurface f;
    if (s.viaRecording) {
      cairo_surface_t* rec = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, nullptr);
      cairo_t* cr = cairo_create(rec);
      s.prepare(cr);
      paintFrame(cr, screen, f);
      cairo_destroy(cr);
      cairo_t* out = cairo_create(target);
      cairo_set_source_surface(out, rec, 0, 0);
      cairo_paint(out);
      cairo_destroy(out);
      cairo_surface_destroy(rec);
      EXPECT_NE(f.surface, nullptr) << s.what << ": the kept copy is used";
    } else {
      cairo_t* cr = cairo_create(target);
      s.prepare(cr);
      paintFrame(cr, screen, f);
      cairo_destroy(cr);
      EXPECT_EQ(f.surface, nullptr) << s.what << ": written straight into the target";
    }
    cairo_surface_flush(target);
    expectFrame(s, target, screen);
    releaseFrame(f);
    cairo_surface_destroy(target);
  }
}

TEST(GtkFrame, DeviceOffsetOfTheTargetIsHonoured) {
  // GTK paints a window region through a surface whose device offset is the region's corner.
  Image screen = screenImage();
  cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kTW, kTH);
  fill(target);
  cairo_surface_set_device_offset(target, -6, -2);  // user (6, 2) is the surface's pixel (0, 0)
  cairo_t* cr = cairo_create(target);
  FrameSurface f;
  paintFrame(cr, screen, f);
  cairo_destroy(cr);
  cairo_surface_flush(target);
  FrameCase s{"device offset", CAIRO_FORMAT_RGB24, -6, -2, [](cairo_t*) {}, 0, 0, kTW, kTH, false};
  expectFrame(s, target, screen);
  cairo_surface_destroy(target);
}

TEST(GtkFrame, KeptCopyFollowsTheScreenSize) {
  cairo_surface_t* rec = cairo_recording_surface_create(CAIRO_CONTENT_COLOR, nullptr);
  cairo_t* cr = cairo_create(rec);
  FrameSurface f;
  paintFrame(cr, screenImage(), f);
  cairo_surface_t* first = f.surface;
  paintFrame(cr, screenImage(), f);
  EXPECT_EQ(f.surface, first) << "same size: the surface is reused";
  paintFrame(cr, Image(10, 4), f);
  EXPECT_EQ(f.w, 10);
  EXPECT_EQ(f.h, 4);
  paintFrame(cr, Image(), f);  // an empty screen draws nothing and keeps the copy
  EXPECT_EQ(f.w, 10);
  releaseFrame(f);
  EXPECT_EQ(f.surface, nullptr);
  cairo_destroy(cr);
  cairo_surface_destroy(rec);
}

}  // namespace

// At the desktop's text scaling (1.25 on GDK's 1, 2.5 on GDK's 2) the window
// shows the screen reduced by area into its device pixels, one to one,
// exactly the bitmap the shared copy makes; at GDK's own factor with no
// text scaling it is the plain frame.
TEST(GtkFrame, FractionalScaleLandsOnDevicePixels) {
  const Image screen = screenImage();
  struct Case {
    ViewScale s;
    int gdkScale;
  } cases[] = {{{2, 5, 4}, 1}, {{2, 3, 2}, 1}, {{3, 5, 2}, 2}, {{2, 2, 1}, 1}};  // the last: text at 200 % on GDK's 1
  for (const Case& c : cases) {
    const int units = (deviceSize(kW, c.s) + c.gdkScale - 1) / c.gdkScale, unitsH = (deviceSize(kH, c.s) + c.gdkScale - 1) / c.gdkScale;
    const int dw = units * c.gdkScale, dh = unitsH * c.gdkScale;
    cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_RGB24, dw, dh);
    cairo_surface_set_device_scale(target, c.gdkScale, c.gdkScale);  // as GDK's window surface
    fill(target);
    cairo_t* cr = cairo_create(target);
    FrameSurface f;
    paintFrameAt(cr, screen, c.s, c.gdkScale, units, unitsH, f);
    cairo_destroy(cr);
    cairo_surface_flush(target);
    std::vector<uint8_t> want;
    screenToBgrxAt(screen, c.s, dw, dh, want);
    int wrong = 0;
    for (int y = 0; y < dh; y++)
      for (int x = 0; x < dw; x++) {
        uint32_t w;
        std::memcpy(&w, &want[(size_t(y) * size_t(dw) + size_t(x)) * 4], 4);
        wrong += (pixelOf(target, x, y) & 0xFFFFFF) != (w & 0xFFFFFF);
      }
    EXPECT_EQ(wrong, 0) << c.s.num << "/" << c.s.den << " on GDK's " << c.gdkScale;
    releaseFrame(f);
    cairo_surface_destroy(target);
  }
  // GDK's factor alone: the plain frame, as paintFrame.
  cairo_surface_t* a = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kTW, kTH);
  cairo_surface_t* b = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kTW, kTH);
  fill(a), fill(b);
  FrameSurface fa, fb;
  cairo_t* ca = cairo_create(a);
  cairo_t* cb = cairo_create(b);
  paintFrame(ca, screen, fa);
  paintFrameAt(cb, screen, wholeScale(1), 1, kTW, kTH, fb);
  cairo_destroy(ca), cairo_destroy(cb);
  cairo_surface_flush(a), cairo_surface_flush(b);
  EXPECT_EQ(0, std::memcmp(cairo_image_surface_get_data(a), cairo_image_surface_get_data(b),
                           size_t(cairo_image_surface_get_stride(a)) * kTH));
  releaseFrame(fa), releaseFrame(fb);
  cairo_surface_destroy(a), cairo_surface_destroy(b);
}
