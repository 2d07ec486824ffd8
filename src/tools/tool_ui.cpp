/*
 * Empty hooks: both command functions answer false, the others do nothing.
 */
#include "tools/tool_ui.h"

namespace tarn {

bool layerCommand(const std::string& id) { return false; }
bool selectionCommand(const std::string& id) { return false; }
void fusionUI() {}
void foldersUI() {}
void selectionUI() {}
void drawOverlays() {}

}  // namespace tarn
