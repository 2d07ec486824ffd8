/*
 * Picks the interface scale and maps values between axes, from the arguments alone.
 */
#include "ui/scale.h"

#include <algorithm>

#include "ui/app.h"

namespace tarn {

int interfaceScale(int dpi, int availW, int availH) {
  // Percentages of 96 dpi without rounding: 175 % is 168 dpi, 275 % 264.
  int wanted = dpi * 100 >= 275 * kBaseDpi ? 3 : dpi * 100 >= 175 * kBaseDpi ? 2 : 1;
  // An area of 2400 × 1300 fits scale 2, even where the dpi asks for 3. Too small an area gives 0,
  // which the clamp raises to 1.
  int fits = std::min(availW / kMinWidth, availH / kMinHeight);
  return std::clamp(std::min(wanted, fits), 1, kMaxScale);
}

double mapRange(double v, double from0, double from1, double to0, double to1) {
  if (from1 == from0) return to0;
  return to0 + (v - from0) * (to1 - to0) / (from1 - from0);
}

}  // namespace tarn
