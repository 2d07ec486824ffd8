/*
 * Passes command ids, popup drawing and platform ids first to the session handlers and then to the
 * stationery ones, stopping at the first that answers; only the settings popup is handled here.
 */
#include "ui/studio_sets.h"

#include "ui/kit.h"
#include "ui/settings.h"

namespace tarn {

bool studioSetCommand(const std::string& id) {
  if (id == "prefs") kit.popup = id;
  else if (!sessionCommand(id) && !stationeryCommand(id)) return false;
  return true;
}

bool studioSetDialog() {
  const std::string& id = kit.popup;
  if (id == "prefs") settingsUI();
  else if (!sessionDialog() && !stationeryDialog()) return false;
  return true;
}

bool studioSetNative(const std::string& id) { return sessionNative(id) || stationeryNative(id); }

}  // namespace tarn
