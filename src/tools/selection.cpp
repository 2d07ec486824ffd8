#include "tools/selection.h"

#include "engine/engine_state.h"

namespace tarn {

OverlaySettings overlays;

void resetOverlays() { overlays = OverlaySettings{}; }

void markSelection(MaskRef m) { engine.selection.sel = m; }
IRect selectionRegion() { return engine.selection.region; }
const std::vector<std::pair<int, int>>& selectionOutline() { return engine.selection.outline; }
void armPick(const std::string& mode) {}
bool beginPick(double x, double y) { return false; }
void pickMove(double x, double y) {}
void endPick() {}
Mask polyMask(const std::vector<std::pair<double, double>>& pts) { return Mask(int(engine.doc.W), int(engine.doc.H)); }
void wand(int x, int y, const Image& page) {}
void wand(int x, int y) {}
void selectAll() {}
void invertSelection() {}
void deselect() {}
void fromMask() {}
void setMask(const std::string& op) {}

}  // namespace tarn
