#include "ui/start_file.h"

#include <algorithm>
#include <cctype>

#include "engine/engine_state.h"
#include "ui/app.h"
#include "ui/drops.h"
#include "ui/host.h"
#include "ui/new_project.h"
#include "ui/studio.h"

namespace tarn {

void openAtStart(const std::string& path) {
  std::string ext = extensionOf(path);
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  app.redraw = true;
  if (path == kRescueArgument) {
    action("rescues");  // the copies the session's end wrote, in place of the form
    return;
  }
  if (ext == ".tarn") {
    command("recent:" + path);  // opening closes the form; a failure shows its error box
    return;
  }
  // The start screen still leaves on its own; the form gives way to the
  // new page the image lands on.
  form.open = false;
  engine.message.clear();
  importDropped({path});
  if (engine.message == kImportFailed) {
    form.open = true;
    ask(kImportFailed, kAskError);
  }
}

}  // namespace tarn
