#include "engine/engine_state.h"

#include <algorithm>
#include <cstdio>

#include "codec/codec.h"
#include "engine/clock.h"

#include "engine/dab.h"
#include "engine/history_state.h"
#include "engine/layer_cache.h"
#include "engine/process_replay.h"

namespace tarn {

EngineState engine;
HistoryState hist;

namespace {
// Entry 17 becomes the paper of new pages, and entry 18 is the default secondary ink.
constexpr std::array<RGBA, 20> kFactoryPalette = {{
    {23, 19, 36, 255},   {53, 36, 78, 255},    {39, 59, 164, 255},   {24, 104, 151, 255}, {9, 143, 137, 255},
    {97, 146, 69, 255},  {169, 51, 84, 255},   {219, 35, 51, 255},   {240, 45, 128, 255}, {250, 135, 57, 255},
    {251, 226, 97, 255}, {255, 193, 164, 255}, {146, 135, 236, 255}, {218, 166, 250, 255}, {254, 136, 202, 255},
    {147, 213, 245, 255}, {255, 243, 201, 255}, {238, 233, 221, 255}, {255, 255, 255, 255}, {0, 0, 0, 255},
}};
}  // namespace

std::string today() {
  std::tm tm = localNow();
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", tm.tm_mday, tm.tm_mon + 1, tm.tm_year + 1900);
  return buf;
}

void resetSelection() {
  engine.selection = SelectionState{};
  engine.masks.fill(nullptr);
}

Bytes selectionData() {
  auto& sel = engine.selection;
  if (!sel.sel) return Bytes();
  // An empty buffer means not encoded yet; resetSelection clears it along with the mask.
  if (sel.selectedData.empty()) sel.selectedData = Bytes(codec::encodeMaskPng(*sel.sel));
  return sel.selectedData;
}

void start(int64_t w, int64_t h) {
  finishReplay();
  changed();
  resetSelection();
  Doc d;
  d.Delay = 14;
  d.Date = today();
  d.W = w;
  d.H = h;
  d.Paper = engine.colors[17];
  d.Count = 3;
  d.BaseOpacity = 100;
  d.Names[0] = "Boceto";
  d.Names[1] = "Color";
  d.Names[2] = "Tinta";
  // Every slot gets an order and opacity, not just the three in use.
  for (int i = 0; i < kSlots; i++) {
    d.Order[i] = i;
    d.Opacity[i] = 100;
  }
  engine.doc = std::move(d);
  engine.base = nullptr;
  hist.history.clear();
  hist.future.clear();
  // Drawing begins on the third named layer.
  engine.layer = 2;
  for (auto& f : engine.layers) f.fill(nullptr);
}

int maxLayers() { return maxLayers(engine.doc.W, engine.doc.H); }

bool inStack(const Doc& d, int64_t slot) {
  if (slot < 0 || slot >= kSlots) return false;
  const int64_t count = std::clamp<int64_t>(d.Count, 0, kSlots);
  for (int64_t j = 0; j < count; j++)
    if (d.Order[size_t(j)] == slot) return true;
  return false;
}

bool selectLayer(int64_t slot) {
  if (!inStack(engine.doc, slot)) return false;
  engine.layer = slot;
  return true;
}

void resetEngine() {
  resetReplay();
  engine = EngineState{};
  engine.colors = kFactoryPalette;
  engine.factory = kFactoryPalette;
  for (int i = 0; i < 25; i++) engine.widths[i] = tools[i].width;
  engine.size = engine.widths[0];
  resetHistory();
  resetLayerCache();
  // Must come after the palette is set, since the page takes its paper from engine.colors[17].
  start(1080, 1350);
}

}  // namespace tarn
