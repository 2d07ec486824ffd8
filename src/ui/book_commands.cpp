// The sketchbook's commands: the page and cover commands, the browsers'
// popups and the library list, as the command chain offers them.
#include "ui/book_ui.h"

#include "project/library_list.h"
#include "ui/native.h"

namespace tarn {

bool newActions(const std::string& id) {
  if (id == "clearList") clearList(shelfFolder());
  else return false;
  return true;
}

}  // namespace tarn
