#pragma once
// The sketchbook in the interface: its commands in the command chain, and
// the browsing views drawn by the popup host.
#include <string>

namespace tarn {

// "merge", "place", "shelf", "rotate", "leftPage", "rightPage", "clearList"
// and "clearCover"; false for any other id.
bool newActions(const std::string& id);

}  // namespace tarn
