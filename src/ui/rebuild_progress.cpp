#include "ui/rebuild_progress.h"

#include "engine/engine_state.h"
#include "engine/replay.h"
#include "ui/host.h"
#include "ui/kit.h"
#include "ui/screen.h"
#include "ui/screen_state.h"

namespace tarn {

void showRebuildProgress(double after) {
  setReplayProgress(
      [](double done) {
        screen.rebuilding = done >= 1 ? -1 : done;
        // Only the status line is drawn: the command that runs the rebuild
        // may itself be a hit of the frame, which a layout would replace.
        if (screen.rebuilding >= 0 && kit.sw > 0 && kit.sh > 0) {
          statusLine();
          if (host.present) host.present();
        }
        if (done >= 1) changed();
      },
      after);
}

}  // namespace tarn
