/*
 * Holds the table of built-in nibs and fills the shared nib bank from it. A table row becomes a
 * Nib in stockNib, stock appends those to an empty bank and copies the first into engine.nib, and
 * resetStationery clears the state so that stock runs again.
 */
#include "engine/stationery.h"

#include "engine/engine_state.h"

namespace tarn {

StationeryState stationery;

namespace {

// Rows are filled by position, so the fields after pigment can only be left off from the end: the
// 42 closing "Boli casi seco" is its velocity, and its spacing stays 18.
struct StockRow {
  const char* name;
  int width, flow, grain, pressureWidth, pressureFlow, tooth;
  RGBA pigment;
  int velocity = 0, tilt = 0, flat = 100, rotation = 0, spacing = 18;
};

// The row index is the nib's style, so rows can't be reordered freely: kEraserStyle, 13, has to
// stay on "Goma de migajón".
constexpr StockRow kStock[kStockNibs] = {
    {"Boli azul escolar", 3, 68, 8, 24, 12, 12, {24, 59, 163, 255}},
    {"Boli casi seco", 2, 37, 46, 33, 18, 18, {24, 23, 33, 255}, 42},
    {"Portaminas 0.5", 2, 42, 13, 3, 42, 22, {53, 55, 71, 255}},
    {"Portaminas 0.7", 3, 52, 20, 8, 35, 18, {40, 41, 56, 255}},
    {"Lápiz HB", 5, 40, 23, 41, 49, 30, {52, 52, 64, 255}, 13, 45},
    {"Lápiz 2B", 7, 51, 31, 51, 44, 40, {38, 39, 51, 255}, 13, 45},
    {"Lápiz 6B", 12, 69, 35, 64, 31, 52, {23, 22, 36, 255}, 13, 45},
    {"Plumón permanente", 20, 85, 7, 24, 8, 5, {29, 25, 39, 255}, 0, 0, 39, -35, 12},
    {"Marcatextos", 38, 16, 1, 0, 0, 0, {255, 219, 18, 255}, 0, 0, 39, -35, 12},
    {"Gel blanco", 4, 100, 0, 26, 0, 0, {255, 255, 255, 255}},
    {"Estilógrafo", 2, 100, 0, 0, 0, 0, {20, 18, 28, 255}},
    {"Crayón de cera", 23, 61, 52, 14, 19, 74, {190, 51, 74, 255}},
    {"Corrector líquido", 14, 100, 5, 15, 0, 5, {255, 253, 240, 255}},
    {"Goma de migajón", 32, 51, 34, 50, 37, 22, {68, 68, 68, 255}},
    {"Gel negro", 4, 94, 1, 22, 8, 2, {20, 16, 30, 255}},
    {"Pluma de punta fina", 6, 87, 0, 88, 10, 15, {23, 20, 40, 255}},
};

}  // namespace

Nib stockNib(int style) {
  // The index is unchecked; style must be 0 to 15.
  const StockRow& r = kStock[size_t(style)];
  Nib n;
  n.Name = r.name;
  n.Style = style;
  n.Width = r.width;
  n.Flow = r.flow;
  n.Grain = r.grain;
  n.Spacing = r.spacing;
  n.Rotation = r.rotation;
  n.Flat = r.flat;
  n.Velocity = r.velocity;
  n.Tilt = r.tilt;
  n.PressureWidth = r.pressureWidth;
  n.PressureFlow = r.pressureFlow;
  n.Tooth = r.tooth;
  n.Mid = 50;
  n.Pigment = r.pigment;
  return n;
}

void stock() {
  // A filled bank keeps the user's nibs and the current nib.
  if (!stationery.bank.empty()) return;
  for (int i = 0; i < int(kStockNibs); i++) stationery.bank.push_back(stockNib(i));
  engine.nib = stationery.bank[0];
  stationery.nibIndex = 0;
}

void resetStationery() {
  // The bank has to be emptied first, or stock would return at once.
  stationery = StationeryState{};
  stock();
}

}  // namespace tarn
