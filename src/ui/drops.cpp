// Dropped files.
#include "ui/drops.h"

#include <algorithm>

#include "engine/engine_state.h"
#include "tools/image_import.h"
#include "ui/app.h"
#include "ui/new_project.h"
#include "ui/screen_state.h"
#include "ui/studio.h"

namespace tarn {

DropState drops{photoLayer};

void resetDrops() { drops = DropState{photoLayer}; }

std::string extensionOf(const std::string& path) {
  size_t dot = path.rfind('.');
  size_t slash = path.find_last_of("/\\");
  // A dot before the last separator belongs to a folder name, so "a.b/c" has no extension.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  return path.substr(dot);
}

void dropFiles(const std::vector<std::string>& paths) {
  if (app.modal || form.open || screen.intro || engine.stroke || !kit.popup.empty() || engine.replay) return;
  importDropped(paths);
}

void importDropped(const std::vector<std::string>& paths) {
  app.redraw = true;
  size_t n = std::min(paths.size(), kMaxDrops);
  for (size_t i = 0; i < n; i++) {
    std::string ext = extensionOf(paths[i]);
    // Only the copy used for comparing is lowered; the path keeps its case. Taking unsigned char
    // matters because tolower is undefined for negative values, which bytes of accented names can
    // be.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    // A project or an OpenRaster file replaces the project and ends the drop.
    if (ext == ".tarn" || ext == ".ora") {
      // Returning here leaves the remaining paths unread, while layers imported from earlier paths
      // were added to the project being replaced.
      command((ext == ".tarn" ? "recent:" : "readora:") + paths[i]);
      return;
    }
    if (ext == ".tbrush") {
      command("ibrush:" + paths[i]);  // into the brush library
      continue;
    }
    Err e = drops.importLayer ? drops.importLayer(paths[i]) : Err(kImportFailed);
    if (e) {
      // The user sees this fixed text, not the importer's own error. Layers from earlier paths are
      // not taken back.
      engine.message = kImportFailed;
      return;
    }
  }
}

}  // namespace tarn
