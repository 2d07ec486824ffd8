// The keyboard path: key presses, releases and typed characters, with
// Windows virtual-key codes whatever the host.
#include "ui/keys.h"

#include <algorithm>

#include "engine/engine_state.h"
#include "book/browse.h"
#include "engine/clock.h"
#include "engine/process_replay.h"
#include "project/sessions.h"
#include "ui/app.h"
#include "ui/book_ui.h"
#include "ui/commands.h"
#include "ui/host.h"
#include "ui/input_state.h"
#include "ui/menus.h"
#include "ui/new_project.h"
#include "ui/screen_state.h"
#include "ui/studio_sets.h"
#include "ui/studio.h"
#include "engine/utf8.h"

namespace tarn {

namespace {

constexpr size_t kEntryLimit = 100;  // characters of a text prompt

bool letter(int k) { return k >= 'A' && k <= 'Z'; }
bool prompting() { return bool(menus.prompt.submit); }

// A pending rebinding takes the next key.
void bindKey(int k) {
  if (k == vk::escape) {
    kit.bindNext.clear();
  } else if (letter(k)) {
    auto pending = input.keys.find(kit.bindNext);
    if (pending != input.keys.end()) {
      for (auto& [id, code] : input.keys)
        if (code == k) code = 0;
      pending->second = k;
    }
    kit.bindNext.clear();
  }
}

// The Ctrl shortcuts of the editing commands.
const char* ctrlEdit(int k) {
  switch (k) {
    case 'A': return "all";
    case 'C': return "copy";
    case 'X': return "cut";
    case 'V': return "paste";
    case 'T': return "warp";
    case 'D': return "none";
    case 'R': return "resize";
    case 'B': return "station";
    default: return nullptr;
  }
}

// The Ctrl shortcuts of the file and history commands (main screen only).
const char* ctrlFile(int k) {
  switch (k) {
    case vk::enter: return "nextpage";
    case 'G': return "gif";
    case 'N': return "new";
    case 'O': return "open";
    case 'S': return "tarn";
    case 'Y': return "redo";
    case 'Z': return "undo";
    default: return nullptr;
  }
}

// Keys while a popup is open: the text prompt's editing keys, Enter, Esc.
void popupKey(int k) {
  Prompt& p = menus.prompt;
  if (k == vk::back) {
    if (!prompting()) return;
    if (p.replace) {
      p.entry.clear();
    } else {
      std::u32string r = runes(p.entry);
      if (!r.empty()) r.pop_back();
      p.entry = utf8(r);
    }
    p.replace = false;
  } else if (k == vk::enter) {
    if (prompting()) accept();
    else kit.popup.clear();
  } else if (k == vk::escape) {
    closePopup();
  }
}

// Keys on the main screen with no menu open.
void screenKey(int k) {
  if (k == vk::space) {
    input.space = true;
    return;
  }
  if (engine.stroke) return;
  if (ctrlHeld()) {
    if (const char* id = ctrlFile(k)) action(id);
    return;
  }
  if (k == vk::tab) screen.hide = !screen.hide;
  else if (k == vk::pageUp) action("prev");
  else if (k == vk::pageDown) action("forward");
  else if (k == '0') action("fit");
  else if (k == vk::f1) action("help");
  else if (k == vk::bracketLeft) engine.size = std::max(engine.size - 1, 1);
  else if (k == vk::bracketRight) engine.size = std::min(engine.size + 1, 80);
}

}  // namespace

bool ctrlHeld() { return host.keyDown ? host.keyDown(vk::control) : input.ctrl; }

bool handleKey6(int k) {
  if (engine.selection.picking || input.calibrating) return true;
  if (!kit.bindNext.empty()) {
    bindKey(k);
    return true;
  }
  if (!kit.popup.empty() || form.open || screen.menu >= 0 || engine.stroke || engine.replay) return false;
  if (ctrlHeld()) {
    if (k == vk::tab && !sessions.tabs.empty()) {
      cycleTabs();
      return true;
    }
    const char* id = ctrlEdit(k);
    if (!id) return false;
    action(id);
    return true;
  }
  if (k == vk::escape) {
    action("none");
    return true;
  }
  if (k == vk::del) {
    action("clearSelected");
    return true;
  }
  if (letter(k)) {
    // Two commands on one letter (a hand-edited options file): the first in
    // the dialog's order runs.
    for (const char* id : keyOrder) {
      auto it = input.keys.find(id);
      if (it != input.keys.end() && it->second == k) {
        action(id);
        return true;
      }
    }
  }
  switch (k) {
    case 'B': case 'E': case 'G': case 'I': case 'L': case 'P': case 'X': return true;
    default: return false;
  }
}

void keyDown(int k) {
  if (k == vk::control) input.ctrl = true;
  changed();
  if (kit.drag >= 0 || kit.slide || input.pan) return;
  app.redraw = true;
  if (screen.intro) {
    screen.intro = false;
    return;
  }
  if (handleKey6(k)) return;
  if (kit.popup == "fan" && (k == vk::enter || k == vk::left || k == vk::right)) {
    if (k == vk::enter) openSelected();
    else nav(k == vk::left ? -1 : 1, app.flipPages, nowMs());
    return;
  }
  if (!kit.popup.empty()) return popupKey(k);
  if (form.open) return keyForm(k);
  if (engine.replay) {
    if (k == vk::escape) finishReplay();
    return;
  }
  if (screen.menu >= 0) {
    screen.menu = -1;
    return;
  }
  screenKey(k);
}

void keyUp(int k) {
  if (k == vk::control) input.ctrl = false;
  if (k == vk::space) input.space = false;
}

void charInput(uint32_t c) {
  // Every code point from the space to U+10FFFF; a surrogate alone is no
  // character (hosts that get UTF-16 join the pairs first, ui/utf16_units.h).
  if (!prompting() || c < 32 || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return;
  Prompt& p = menus.prompt;
  if (p.replace) {
    p.entry.clear();
    p.replace = false;
  }
  if (runes(p.entry).size() < kEntryLimit) appendUtf8(p.entry, char32_t(c));
  app.redraw = true;
}

}  // namespace tarn
