#pragma once
// Every interface module back to its start-up state, in a 1180 x 790 window.
#include "book/browse.h"
#include "engine/engine_state.h"
#include "engine/warp.h"
#include "engine/history_state.h"
#include "engine/stationery.h"
#include "project/library_list.h"
#include "project/pages.h"
#include "project/program_folder.h"
#include "project/sessions.h"
#include "tools/fill.h"
#include "tools/layers.h"
#include "tools/selection.h"
#include "ui/host.h"
#include "ui/input_state.h"
#include "ui/menus.h"
#include "ui/new_project.h"
#include "ui/book_cards.h"
#include "ui/screen_state.h"
#include "ui/settings.h"
#include "ui/ui_state.h"

namespace tarn::testing {

inline void resetInterface() {
  resetEngine();
  resetBook();
  resetBrowse();
  resetCardCache();
  resetLibrary();
  resetHistory();
  resetKit();
  kit.sw = 1180;
  kit.sh = 790;
  resetScreen();  // lays the panels out for that window
  resetInput();
  resetForm();
  resetMenus();
  resetHost();
  resetFill();
  resetOverlays();
  resetLayerList();
  resetWarp();
  resetProgramFolder();
  resetStationery();
  resetSettings();
  resetSessions();
}

}  // namespace tarn::testing
