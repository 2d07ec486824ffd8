#pragma once
// What the editing tools show and offer to the interface: the command ids
// of layers, fills and selections, the three popups and the canvas
// overlays. These are drawn with the widget kit during layout.
#include <string>

namespace tarn {

// The layer ids: "add", "del", "up", "dn", "merge", "fusion", "folders",
// "rename", "duplicate", "carbon", "still", "skip", "wiglayer", "tint",
// "empty", "under", "group", "toggleGroup", "blink", "lastink", "lastsize".
// True when the id was one of them.
bool layerCommand(const std::string& id);
// The selection ids: "rect", "free", "magic", "all", "invert", "none",
// "mask", "conceal", "reveal", "frommask", "nomask" (each closes the open
// popup first), "select" (opens the selection popup), "grid", "rule".
// The fill ids "solid", "stripes", "dots" are answered too.
bool selectionCommand(const std::string& id);

// The layer properties popup (kit.popup "fusion").
void fusionUI();
// The layer folders dialog (kit.popup "folders").
void foldersUI();
// The selection popup (kit.popup "select").
void selectionUI();
// Grid, rulers, centre lines, selection outline and pick track over the canvas.
void drawOverlays();

}  // namespace tarn
