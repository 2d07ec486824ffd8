// The start screen: the default cover art on the backdrop; a press anywhere
// leaves it (so do any key and the 1.6 s timer of the host).
#include <algorithm>

#include "engine/raster.h"
#include "ui/assets.h"
#include "ui/kit.h"
#include "ui/screen.h"
#include "ui/screen_state.h"

namespace tarn {

void drawIntro() {
  const int sw = kit.sw, sh = kit.sh;
  rect(0, 0, sw, sh, backdrop);
  const int n = std::min(std::min(sw, sh) - 32, 584);
  const int x = (sw - n) / 2, y = (sh - n) / 2;
  bevel(x - 4, y - 4, n + 8, n + 8, face, false);
  const Image& art = coverArt();
  if (n > 0 && art.w > 0) {
    // The art has soft transparent corners: scaled apart, then laid over the frame.
    Image scaled(n, n);
    scaleInto(scaled, art, {0, 0, n, n});
    Image under(n, n);
    for (int j = 0; j < n; j++)
      for (int i = 0; i < n; i++)
        if (x + i >= 0 && y + j >= 0 && x + i < sw && y + j < sh) under.set(i, j, kit.screen.get(x + i, y + j));
    over(under, scaled);
    copyOnto(kit.screen, under, x, y);
  }
  hit(0, 0, sw, sh, [] { screen.intro = false; });
}

}  // namespace tarn
