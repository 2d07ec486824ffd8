// The frame copy of the Linux host. cairo's RGB24 and ARGB32 pixels are
// native 32-bit words 0xAARRGGBB, i.e. the bytes blue, green, red, alpha on a
// little-endian machine: the layout the shared bitmap conversion writes.
#include "platform/gtk/frame_gtk.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "ui/blit.h"

namespace tarn::linux_host {

static_assert(std::endian::native == std::endian::little, "cairo's pixels are B, G, R, A in memory only on little-endian");

namespace {

// The fourth byte of an ARGB32 target is its alpha: the window is opaque.
void makeOpaque(uint8_t* row, size_t n) {
  for (size_t i = 0; i < n; i++) row[i * 4 + 3] = 0xFF;
}

bool whole(double v) { return v == std::floor(v) && std::abs(v) < 1e7; }

// Converts the screen straight into the pixels of an image target, clip
// rectangle by clip rectangle. False (nothing drawn) when the target is not
// a plain 1:1 image: then the caller paints through cairo.
bool paintDirect(cairo_t* cr, const Image& screen) {
  cairo_surface_t* t = cairo_get_group_target(cr);
  if (cairo_surface_get_type(t) != CAIRO_SURFACE_TYPE_IMAGE) return false;
  cairo_format_t format = cairo_image_surface_get_format(t);
  if (format != CAIRO_FORMAT_RGB24 && format != CAIRO_FORMAT_ARGB32) return false;
  double sx = 1, sy = 1, ox = 0, oy = 0;
  cairo_surface_get_device_scale(t, &sx, &sy);
  cairo_surface_get_device_offset(t, &ox, &oy);
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  if (sx != 1 || sy != 1 || m.xx != 1 || m.yy != 1 || m.xy != 0 || m.yx != 0) return false;
  double dx = m.x0 + ox, dy = m.y0 + oy;  // user space to the surface's pixels
  if (!whole(dx) || !whole(dy)) return false;
  cairo_rectangle_list_t* clip = cairo_copy_clip_rectangle_list(cr);
  bool ok = clip->status == CAIRO_STATUS_SUCCESS;
  for (int i = 0; ok && i < clip->num_rectangles; i++) {
    const cairo_rectangle_t& r = clip->rectangles[i];
    ok = whole(r.x) && whole(r.y) && whole(r.width) && whole(r.height);
  }
  if (!ok) {
    cairo_rectangle_list_destroy(clip);
    return false;
  }
  cairo_surface_flush(t);
  uint8_t* data = cairo_image_surface_get_data(t);
  size_t stride = size_t(cairo_image_surface_get_stride(t));
  const int tw = cairo_image_surface_get_width(t), th = cairo_image_surface_get_height(t);
  for (int i = 0; i < clip->num_rectangles; i++) {
    const cairo_rectangle_t& r = clip->rectangles[i];
    // The rectangle in screen pixels, cut to the screen and to the surface.
    int x0 = std::max({int(r.x), 0, -int(dx)}), y0 = std::max({int(r.y), 0, -int(dy)});
    int x1 = std::min({int(r.x + r.width), screen.w, tw - int(dx)});
    int y1 = std::min({int(r.y + r.height), screen.h, th - int(dy)});
    if (x0 >= x1 || y0 >= y1) continue;
    size_t n = size_t(x1 - x0);
    for (int y = y0; y < y1; y++) {
      uint8_t* dst = data + size_t(y + int(dy)) * stride + size_t(x0 + int(dx)) * 4;
      rgbaToBgrx(screen.at(x0, y), dst, n);
      if (format == CAIRO_FORMAT_ARGB32) makeOpaque(dst, n);
    }
    cairo_surface_mark_dirty_rectangle(t, x0 + int(dx), y0 + int(dy), x1 - x0, y1 - y0);
  }
  cairo_rectangle_list_destroy(clip);
  return true;
}

// The kept RGB24 copy, painted by cairo.
void paintCopy(cairo_t* cr, const Image& screen, FrameSurface& f) {
  if (!f.surface || f.w != screen.w || f.h != screen.h) {
    releaseFrame(f);
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, screen.w, screen.h);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
      cairo_surface_destroy(s);
      return;  // out of memory: this frame is not shown, the next one tries again
    }
    f = {s, screen.w, screen.h};
  }
  cairo_surface_set_device_scale(f.surface, 1, 1);
  cairo_surface_flush(f.surface);
  uint8_t* data = cairo_image_surface_get_data(f.surface);
  size_t stride = size_t(cairo_image_surface_get_stride(f.surface));
  if (stride == size_t(screen.w) * 4) {
    rgbaToBgrx(screen.px.data(), data, size_t(screen.w) * size_t(screen.h));
  } else {
    for (int y = 0; y < screen.h; y++) rgbaToBgrx(screen.row(y), data + size_t(y) * stride, size_t(screen.w));
  }
  cairo_surface_mark_dirty(f.surface);
  cairo_save(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(cr, f.surface, 0, 0);
  // On a scaled (HiDPI) window each screen pixel becomes a sharp block.
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
  cairo_rectangle(cr, 0, 0, screen.w, screen.h);
  cairo_fill(cr);
  cairo_restore(cr);
}

}  // namespace

void releaseFrame(FrameSurface& f) {
  if (f.surface) cairo_surface_destroy(f.surface);
  f = FrameSurface{};
}

void paintFrame(cairo_t* cr, const Image& screen, FrameSurface& f) {
  if (screen.w <= 0 || screen.h <= 0 || screen.px.size() != size_t(screen.w) * size_t(screen.h) * 4) return;
  if (!paintDirect(cr, screen)) paintCopy(cr, screen, f);
}

void paintFrameAt(cairo_t* cr, const Image& screen, const ViewScale& s, int gdkScale, int w, int h, FrameSurface& f) {
  gdkScale = std::max(gdkScale, 1);
  if (s == wholeScale(gdkScale)) return paintFrame(cr, screen, f);
  if (screen.w <= 0 || screen.h <= 0 || screen.px.size() != size_t(screen.w) * size_t(screen.h) * 4) return;
  const int dw = w > 0 ? w * gdkScale : deviceSize(screen.w, s), dh = h > 0 ? h * gdkScale : deviceSize(screen.h, s);
  if (!f.surface || f.w != dw || f.h != dh) {
    releaseFrame(f);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, dw, dh);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
      cairo_surface_destroy(surface);
      return;  // out of memory: this frame is not shown, the next one tries again
    }
    f = {surface, dw, dh};
  }
  cairo_surface_flush(f.surface);
  screenToBgrxAt(screen, s, dw, dh, cairo_image_surface_get_data(f.surface),
                 size_t(cairo_image_surface_get_stride(f.surface)));
  cairo_surface_mark_dirty(f.surface);
  // Its pixels are the window's device pixels: GDK's factor per unit.
  cairo_surface_set_device_scale(f.surface, gdkScale, gdkScale);
  cairo_save(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(cr, f.surface, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
  cairo_rectangle(cr, 0, 0, double(dw) / gdkScale, double(dh) / gdkScale);
  cairo_fill(cr);
  cairo_restore(cr);
}

}  // namespace tarn::linux_host
