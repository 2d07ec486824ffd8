#pragma once
// Painting one frame onto the window's cairo context. Where the context
// draws into an image surface (GTK's double buffer on Wayland, an image in
// tests) the screen is converted straight into its pixels, once; elsewhere
// (an X server's pixmap) it is converted into a kept RGB24 surface that
// cairo then paints.
#include <cairo.h>

#include "codec/image.h"
#include "ui/scale.h"

namespace tarn::linux_host {

struct FrameSurface {
  cairo_surface_t* surface = nullptr;  // the kept copy, made anew only when the size changes
  int w = 0, h = 0;
};

// Puts the screen at the top-left corner of cr, replacing what was there,
// within cr's clip.
void paintFrame(cairo_t* cr, const Image& screen, FrameSurface& f);
// The same at the interface's scale s in device pixels, on a window of
// w × h units of GDK's factor gdkScale: at GDK's own factor as above (cairo
// makes each pixel a block), otherwise reduced into a kept surface of the
// window's device pixels (ui/blit.h) that lands on them one to one.
void paintFrameAt(cairo_t* cr, const Image& screen, const ViewScale& s, int gdkScale, int w, int h, FrameSurface& f);
void releaseFrame(FrameSurface& f);

}  // namespace tarn::linux_host
