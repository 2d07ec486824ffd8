#include "ui/scale.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "ui/app.h"

namespace tarn {

ViewScale fractionScale(int num, int den) {
  if (num <= 0 || den <= 0) return wholeScale(1);
  int g = std::gcd(num, den);
  num /= g, den /= g;
  return {(num + den - 1) / den, num, den};
}

namespace {

// Does the smallest client area fit at dpi / 96?
bool fits(int dpi, int availW, int availH) {
  ViewScale s = fractionScale(dpi, kBaseDpi);
  return deviceSize(kMinWidth, s) <= availW && deviceSize(kMinHeight, s) <= availH;
}

}  // namespace

ViewScale interfaceScale(int dpi, int availW, int availH, bool wholeOnly) {
  if (wholeOnly) {
    // Percentages of 96 dpi without rounding: 175 % is 168 dpi, 275 % 264.
    int wanted = dpi * 100 >= 275 * kBaseDpi ? 3 : dpi * 100 >= 175 * kBaseDpi ? 2 : 1;
    int room = std::min(availW / kMinWidth, availH / kMinHeight);
    return wholeScale(std::clamp(std::min(wanted, room), 1, kMaxScale));
  }
  dpi = std::min(dpi, kMaxScale * kBaseDpi);
  if (dpi <= kBaseDpi) return wholeScale(1);
  if (fits(dpi, availW, availH)) return fractionScale(dpi, kBaseDpi);
  // The steps of 24 dpi (25 %) below it, largest first.
  for (int step = (dpi - 1) / 24 * 24; step > kBaseDpi; step -= 24)
    if (fits(step, availW, availH)) return fractionScale(step, kBaseDpi);
  return wholeScale(1);
}

double desktopTextFactor(double textScalingFactor, int xftDpi1024) {
  double f = 1;
  if (std::isfinite(textScalingFactor) && textScalingFactor > 0 && textScalingFactor != 1) f = textScalingFactor;
  else if (xftDpi1024 > 0) f = xftDpi1024 / 1024.0 / kBaseDpi;
  return std::clamp(f, 1.0, double(kMaxScale));
}

ViewScale desktopScale(int gdkScale, double textFactor, int availW, int availH, bool wholeOnly) {
  gdkScale = std::clamp(gdkScale, 1, kMaxScale);
  if (!std::isfinite(textFactor)) textFactor = 1;
  int dpi = int(std::lround(kBaseDpi * gdkScale * std::clamp(textFactor, 1.0, double(kMaxScale))));
  ViewScale s = interfaceScale(dpi, availW, availH, wholeOnly);
  if (s.num < gdkScale * s.den) return wholeScale(gdkScale);
  return s;
}

double mapRange(double v, double from0, double from1, double to0, double to1) {
  if (from1 == from0) return to0;
  return to0 + (v - from0) * (to1 - to0) / (from1 - from0);
}

}  // namespace tarn
