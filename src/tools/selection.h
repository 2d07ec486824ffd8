#pragma once
// Selections (rectangle, lasso, magic wand, all, invert, none, the layer
// mask) and layer masks. The selection state itself is engine.selection;
// strokes attach it when they start, fills read it.
#include <string>
#include <utility>
#include <vector>

#include "codec/image.h"
#include "engine/selection_state.h"

namespace tarn {

// The overlay switches of the canvas.
struct OverlaySettings {
  bool grid = false;  // "grid"
  int gridSize = 64;
  bool rule = false;  // "rule"
};
extern OverlaySettings overlays;
void resetOverlays();

// Makes m the selection (none clears it) with its outline and region, and
// reports its size, or "Selección vacía" when nothing is selected.
void markSelection(MaskRef m);
// The selection's bounds; computes outline and region first when a
// selection was restored without them (a page made current).
IRect selectionRegion();
const std::vector<std::pair<int, int>>& selectionOutline();

// Pick modes: "rect", "free", "magic" arm a pick ("Toca el lienzo").
void armPick(const std::string& mode);
// A press on the canvas at canvas point (x, y); true when a pick mode took
// it. The wand reads the rendered page of the current frame.
bool beginPick(double x, double y);
// A pointer move (and once more on release) while picking, canvas point.
void pickMove(double x, double y);
// The release while picking.
void endPick();

// The even-odd lasso mask of a closed polygon, at pixel centres.
Mask polyMask(const std::vector<std::pair<double, double>>& pts);
// The magic wand at (x, y) over the given page picture (W x H).
void wand(int x, int y, const Image& page);
// The magic wand over the rendered page of the current frame.
void wand(int x, int y);

void selectAll();        // "all"
void invertSelection();  // "invert"
void deselect();         // "none": resetSelection and "Listo"
void fromMask();         // "frommask": the current layer's mask as selection

// Layer masks: "mask", "conceal", "reveal" (from the selection) or "nomask".
void setMask(const std::string& op);

}  // namespace tarn
