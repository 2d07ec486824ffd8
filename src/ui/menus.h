#pragma once
// The menu bar's tables, the marks shown on entries, the generic popup frame
// and the text prompt. The menus are assembled once at start-up; each entry
// is a label and the command id it runs through `action`.
#include <functional>
#include <string>
#include <vector>

#include "export/process_options.h"

namespace tarn {

struct Prompt {
  std::function<void(const std::string&)> submit;  // receives the accepted text; none when no prompt
  std::string entry;                               // the text being typed
  std::string stored;                              // the stored text the prompt started from
  bool name = false;                               // a name: the program's own names are offered translated
  bool replace = false;                            // the next key replaces the whole entry
};

struct MenuState {
  std::vector<std::string> menus;                 // titles in bar order
  std::vector<std::vector<std::string>> guides;   // entry labels per menu
  std::vector<std::vector<std::string>> cmds;     // command ids, parallel to guides
  Prompt prompt;
  ProcessOptions process;   // the process replay and its exports
};

extern MenuState menus;

// Rebuilds the twelve menus (start-up order) and clears the prompt.
void resetMenus();

// The label of entry k of menu m as shown: "* " in front when it is marked.
std::string entryLabel(int m, int k);
bool entryMarked(int m, int k);

// The open popup, during layout: empties the hits, catches every press
// outside its widgets and draws the popup over the screen.
void popupUI();

// Closes the open popup and drops the prompt without calling it.
void closePopup();

}  // namespace tarn
