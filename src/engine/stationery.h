#pragma once
// The stationery: the sixteen stock nibs, the user's own nibs after them
// (40 in all), their favourite marks and the calibration trace. The current
// nib and whether it is in use are engine.nib and engine.customPen.
#include <array>
#include <vector>

#include "engine/model.h"

namespace tarn {

inline constexpr size_t kStockNibs = 16;
inline constexpr size_t kMaxNibs = 40;
inline constexpr size_t kMaxCalibration = 10000;
inline constexpr int64_t kEraserStyle = 13;

struct StationeryState {
  std::vector<Nib> bank;                // stock nibs, then the user's
  std::array<bool, kMaxNibs> favorites{};
  int nibIndex = 0;                     // the bank entry the current nib came from
  bool showFav = false;                 // the list shows favourites only
  int brushPage = 0;                    // first row of "Mis pinceles": 0 or 12
  std::vector<P> calib;                 // calibration samples
};

extern StationeryState stationery;

// Back to the start-up state: the stock nibs, entry 0 current (not in use).
void resetStationery();

// The stock nib of a style 0..15.
Nib stockNib(int style);
// Fills an empty bank with the stock nibs and makes entry 0 the current nib.
void stock();

}  // namespace tarn
