// The command chain: every id is offered to the handlers in a fixed order,
// the studio dispatcher first and the platform hook last.
#include "ui/commands.h"

#include <algorithm>

#include "engine/clock.h"
#include "engine/engine_state.h"
#include "engine/process_replay.h"
#include "project/history.h"
#include "project/memory_guard.h"
#include "project/pages.h"
#include "tools/fill.h"
#include "tools/layers.h"
#include "ui/text_ui.h"
#include "ui/tool_ui.h"
#include "ui/app.h"
#include "ui/book_ui.h"
#include "ui/input_state.h"
#include "ui/menus.h"
#include "ui/pixel_ui.h"
#include "ui/screen_state.h"
#include "ui/studio.h"
#include "ui/studio_sets.h"

namespace tarn {

namespace {

bool oneOf(const std::string& id, std::initializer_list<const char*> ids) {
  return std::any_of(ids.begin(), ids.end(), [&](const char* k) { return id == k; });
}

// Ids taken before the book and menu modules.
bool firstTable(const std::string& id) {
  if (id == "solid" || id == "stripes" || id == "dots") {
    fillCommand(id);
    engine.message = id == "solid" ? "Relleno sólido" : id == "stripes" ? "Relleno rayado" : "Relleno de puntos";
  } else if (id == "blink") {
    toggleBlink();
  } else if (id == "cover") {
    // Runs before the thumbnail is read, so the jacket takes what the current page holds after the
    // sync.
    syncPage();
    book.jacket = book.pages[size_t(book.page)].Thumb;
    book.notebook = true;
    engine.dirty = true;
    changed();
    engine.message = "Portada guardada";
  } else if (id == "fusion") {
    kit.popup = "fusion";
  } else if (id == "straight") {
    straightenView();
  } else if (id == "fan") {
    openFan();
  } else if (id == "spread") {
    openSpread();
  } else {
    // False hands the id on to the next handler in action's chain.
    return false;
  }
  return true;
}

// Ids taken after the book and menu modules.
bool secondTable(const std::string& id) {
  if (id == "add" || id == "del") manage(id);
  else if (id == "fit") fitView();
  else if (id == "undo") undo();
  else if (id == "redo") redo();
  else if (id == "trial") trial();
  else if (id == "discard") discard();
  else if (id == "hide") screen.hide = !screen.hide;
  else if (id == "play") startReplay();
  else if (id == "plus") zoomBy(1.25);
  else if (id == "minus") zoomBy(0.8);
  else if (id == "intro") showIntro();
  else if (id == "reset") {
    screen.hide = false;
    resetPanels();
  } else return false;
  return true;
}

}  // namespace

void straightenView() {
  screen.rotation = screen.angle = 0;
  screen.mirror = false;
  // Comes after the resets, so the fit works on a view that is already unturned.
  fitView();
}

void zoomBy(double f) {
  double old = screen.scale;
  if (old <= 0) return;  // no frame laid out yet: nothing to zoom from
  // The new zoom is worked out from the scale in use and kept within 0.1 to 6. At scale 5, a step
  // of 1.25 asks for 6.25 and gets 6.
  screen.zoom = std::min(6.0, std::max(0.1, f * old));
  // The pan grows by the ratio really reached, not by f, so the view centre stays put when the
  // zoom is clamped: from 5 to 6, a pan of 100 becomes 120.
  screen.panX = int(screen.panX * screen.zoom / old);
  screen.panY = int(screen.panY * screen.zoom / old);
}

void startReplay() {
  if (engine.doc.Strokes.empty()) {
    engine.message = "Dibuja primero";
    return;
  }
  if (engine.replay) return;
  beginReplay();
  replayState.noting = true;  // the canvas recomposites only what each step painted
  // Read after beginReplay, so the time that call takes is not counted as replay time.
  replayState.last = nowMs();
}

namespace {
void dispatch(const std::string& id) {
  if (run6(id)) return;
  if (firstTable(id)) return;
  if (newActions(id)) return;
  if (extra(id)) return;
  if (secondTable(id)) return;
  if (windowsAction) windowsAction(id);
}
}  // namespace

void action(const std::string& id) {
  if (engine.stroke || engine.replay) return;
  changed();
  if (!withinMemory([&] { dispatch(id); })) engine.message = "Memoria insuficiente";
}

// The empty branches at the end do their work in the condition: a handler that takes the id
// returns true, and control falls through to the final return. Only an id that all of them decline
// gives false.
bool run6(const std::string& id) {
  if (studioSetCommand(id)) return true;
  if (oneOf(id, {"all", "invert", "none", "rect", "free", "magic", "mask", "nomask", "reveal", "conceal", "frommask",
                 "grid", "rule"})) {
    selectionCommand(id);
  } else if (id == "paste") {
    // The popup closes before the hook runs. The id counts as taken even with no hook set, so it
    // goes no further down the chain.
    kit.popup.clear();
    if (windowsAction) windowsAction("paste");
  } else if (id == "axis") {
    engine.axis = !engine.axis;
  } else if (id == "pause") {
    screen.playing = !screen.playing;
  } else if (id == "folders") {
    layerList.folderStart = 0;
    kit.popup = "folders";
  } else if (oneOf(id, {"select", "fx2nd", "manual", "hotkeys", "film"})) {
    // The id doubles as the popup name; studioDialog matches the same strings to choose what to
    // draw, apart from "select", which it declines.
    kit.popup = id;
  } else if (pixelCommand(id)) {
  } else if (textCommand(id)) {
  } else if (bookStudio(id)) {
  } else {
    return false;
  }
  return true;
}

}  // namespace tarn
