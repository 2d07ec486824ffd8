#pragma once
// The interface is laid out in logical pixels (every size, hit and test of
// the layout) and shown at a whole-number scale: each logical pixel becomes
// a square block of device pixels, so lines and text stay sharp. The Win32
// host picks the scale from the monitor's DPI; the GTK host is given GDK's
// factor. Both hand the program logical positions that keep the device's
// extra precision as fractions.

namespace tarn {

inline constexpr int kBaseDpi = 96;  // 100 %
inline constexpr int kMaxScale = 3;

// The scale for a monitor of `dpi` whose work area leaves availW × availH
// device pixels for the client area: 1 below 175 %, 2 from 175 %, 3 from
// 275 %, and never more than lets the smallest client area (790 × 630
// logical pixels) fit.
int interfaceScale(int dpi, int availW, int availH);

// A device position in logical pixels.
inline double toLogical(double device, int scale) { return device / scale; }
// The logical size of a device size: whole logical pixels, the device
// pixels left over repeat the last column or row.
inline int logicalSize(int device, int scale) { return device / scale; }

// v on the axis from0..from1 carried linearly onto to0..to1 (the pen's
// digitizer location onto the screen); from0 == from1 gives to0.
double mapRange(double v, double from0, double from1, double to0, double to1);

}  // namespace tarn
