#pragma once
// A walk through the whole interface as a person would take it: the start
// screen, the new-project form, every tool, every menu, every command that a
// menu, the toolbar or a bottom button runs and the dialogs they open, and
// the dialogs that other dialogs' buttons open; on an empty page and then on
// a drawn one. At every place the caller's paintAt(place) paints the screen
// (appPaint) and looks at it.
#include <functional>
#include <string>

#include "engine/engine_state.h"
#include "engine/process_replay.h"
#include "project/library_list.h"
#include "ui/app.h"
#include "ui/keys.h"
#include "ui/kit.h"
#include "ui/menus.h"
#include "ui/new_project.h"
#include "ui/screen_state.h"
#include "ui/studio.h"

namespace tarn::testing {

struct InterfaceWalk {
  std::function<void(int64_t ms)> advance;          // runs the program's timer
  std::function<void(const std::string& place)> paintAt;  // paints and looks at each place

  // Everything a command may have opened is closed the way a user would,
  // then whatever is still open is put away.
  void closeAll() {
    appKeyDown(vk::escape);
    appKeyUp(vk::escape);
    advance(32);
    if (engine.replay) finishReplay();
    kit.popup.clear();
    menus.prompt.submit = nullptr;
    form.open = false;
    screen.menu = -1;
    screen.intro = false;
    engine.customPen = false;
    advance(32);
  }

  void at(const std::string& place) { paintAt(place); }

  void run(const std::string& pass, const std::string& id) {
    if (id == "intro" || id == "close") return;  // the start screen is walked on its own
    action(id);
    advance(32);
    at(pass + " after " + id);
    closeAll();
  }

  void walk(const std::string& pass) {
    for (int k = 0; k < 25; k++) {
      selectTool(k);
      at(pass + " tool " + std::to_string(k));
    }
    selectTool(0);
    for (int m = 0; m < int(menus.menus.size()); m++) {
      screen.menu = m;
      at(pass + " menu " + std::to_string(m));
      screen.menu = -1;
      for (const std::string& id : menus.cmds[size_t(m)]) run(pass, id);
    }
    for (const char* id : {"new", "open", "tarn", "undo", "redo", "fit", "reset", "png", "gif", "play", "prev",
                           "fan", "nextpage", "station", "select", "type", "prefs", "folders", "tabs", "forward",
                           "adjust", "rgb", "fusion", "base", "settings", "process", "rescues", "hotkeys", "manual",
                           "calib", "shelf", "index", "spread", "rotate", "covers", "starred", "calendar", "craft",
                           "rename", "editText", "warp", "place"})
      run(pass, id);
    // Dialogs that other dialogs' buttons open.
    for (const char* id : {"mybrush", "covers", "starred", "spread", "rotate"}) {
      kit.popup = id;
      at(pass + " dialog " + id);
      closeAll();
    }
  }

  // Every menu with each of its entries that can carry the "* " mark marked:
  // the tool, the print finish, the layer's skip and still flags, a
  // rehearsal and the reversed process GIF.
  void markedMenus() {
    for (int m = 0; m < int(menus.menus.size()); m++) {
      const auto& ids = menus.cmds[size_t(m)];
      for (int k = 0; k < int(ids.size()); k++) {
        const std::string& id = ids[size_t(k)];
        const bool pen = id.starts_with("pen"), fx = id.starts_with("fx") && id != "fx2nd";
        if (!pen && !fx && id != "skip" && id != "still" && id != "trial" && id != "reverse") continue;
        action(id);  // marks the entry
        advance(32);
        closeAll();
        if (!entryMarked(m, k)) continue;
        screen.menu = m;
        at("marked menu " + std::to_string(m) + " " + id);
        screen.menu = -1;
        if (!pen && !fx) action(id);  // the flags back off
        closeAll();
      }
    }
    selectTool(0);
    action("fx0");
    closeAll();
  }

  // The whole walk: the start, an empty page, then a drawing on two pages
  // with a selection and a caption, which reach the commands' other paths.
  void everything() {
    at("start screen");
    advance(2000);
    at("new-project form");
    form.open = false;
    advance(32);
    at("main screen");
    walk("empty page");
    markedMenus();
    mouseDown(500, 300);
    for (int i = 1; i <= 10; i++) mouseMove(500 + 10 * i, 300 + 5 * i);
    mouseUp(600, 350);
    action("nextpage");
    action("all");
    // Two books on the shelf: the program's own name and a name without words.
    library.recent = {Item{"/nonexistent/uno.tarn", "Mi cuaderno", 1, {}}, Item{"/nonexistent/dos.tarn", "2027", 22, {}}};
    advance(32);
    walk("drawn page");
  }
};

}  // namespace tarn::testing
