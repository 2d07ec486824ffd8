#pragma once
// The interface is laid out in logical pixels (every size, hit and test of
// the layout) and shown at the system's scale. At a whole-number scale each
// logical pixel becomes a square block of device pixels. At a fractional
// scale (125 %, 150 %, 175 %, ...) the interface is drawn at the next whole
// number and that picture is reduced to the system's scale by averaging
// the area each device pixel covers, so edges stay as sharp as the device
// allows. Pointer positions go back through the same scale and keep the
// device's extra precision as fractions. The Win32 host picks the scale from
// the monitor's DPI; the GTK host from GDK's factor and the desktop's text
// scaling.
#include <cstdint>

namespace tarn {

inline constexpr int kBaseDpi = 96;  // 100 %
inline constexpr int kMaxScale = 3;

// Device pixels per logical pixel, num / den, and the whole-number scale
// the interface is drawn at before it is reduced (num / den <= draw).
struct ViewScale {
  int draw = 1;
  int num = 1, den = 1;
  double factor() const { return double(num) / double(den); }
  // Plain blocks, nothing to reduce.
  bool whole() const { return num == draw * den; }
  bool operator==(const ViewScale&) const = default;
};

inline ViewScale wholeScale(int s) { return {s, s, 1}; }
// The scale num / den in lowest terms, drawn at the whole number at or above it.
ViewScale fractionScale(int num, int den);

// The scale for a monitor of `dpi` whose work area leaves availW × availH
// device pixels for the client area, never more than lets the smallest
// client area (790 × 630 logical pixels) fit and never more than 3×.
// Fractional (the default): dpi / 96 itself (120 dpi: 5/4, drawn at 2×;
// 144 dpi: 3/2), else the largest step of 24 dpi below it that fits, at
// least 1×. Whole numbers only (the option for those who prefer it): 1
// below 175 %, 2 from 175 %, 3 from 275 %.
ViewScale interfaceScale(int dpi, int availW, int availH, bool wholeOnly = false);

// A device position in logical pixels.
inline double toLogical(double device, const ViewScale& s) { return device * s.den / s.num; }
inline double toLogical(double device, int scale) { return device / scale; }
// The logical size of a device size: whole logical pixels; the device
// pixels left over repeat the last column or row.
inline int logicalSize(int device, const ViewScale& s) { return int(int64_t(device) * s.den / s.num); }
inline int logicalSize(int device, int scale) { return device / scale; }
// The smallest device size that shows `logical` whole logical pixels.
inline int deviceSize(int logical, const ViewScale& s) { return int((int64_t(logical) * s.num + s.den - 1) / s.den); }

// The desktop's text scaling as a factor: GNOME's text-scaling-factor when
// it is set to anything but 1, else Xft.dpi / 96 (xftDpi1024 in 1024ths of a
// dpi, as GTK gives it; 0 or less when unset), else 1; within 1..3.
double desktopTextFactor(double textScalingFactor, int xftDpi1024);
// The GTK window's scale: GDK's whole-number factor times the text factor
// (through interfaceScale, in 96ths), never less than GDK's own factor.
ViewScale desktopScale(int gdkScale, double textFactor, int availW, int availH, bool wholeOnly);

// v on the axis from0..from1 carried linearly onto to0..to1 (the pen's
// digitizer location onto the screen); from0 == from1 gives to0.
double mapRange(double v, double from0, double from1, double to0, double to1);

}  // namespace tarn
