#pragma once
// Files dropped on the window: projects open, images become layers.
#include <functional>
#include <string>
#include <vector>

#include "codec/err.h"

namespace tarn {

inline constexpr size_t kMaxDrops = 12;
inline constexpr const char* kImportFailed = "No se pudo importar";

struct DropState {
  // Imports an image file as a new layer (the image import by default);
  // while it is empty a dropped image cannot be imported.
  std::function<Err(const std::string& path)> importLayer;
};

extern DropState drops;
void resetDrops();

// The extension of a path: from the last "." after the last "/" or "\",
// empty when there is none.
std::string extensionOf(const std::string& path);

// The dropped paths in order, at most the first 12: a project file opens
// (and ends the drop), anything else is imported as a layer until the
// first failure. Ignored while anything modal or a stroke is up.
void dropFiles(const std::vector<std::string>& paths);
// The same for paths that arrive when nothing else is up (the file a
// program start names): without the checks of the window's state.
void importDropped(const std::vector<std::string>& paths);

}  // namespace tarn
