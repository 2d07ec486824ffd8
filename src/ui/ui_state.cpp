// The kit's module state and the matching of a press against this frame's hits.
#include "ui/ui_state.h"

namespace tarn {

UiKit kit;

void resetKit() { kit = UiKit{}; }

void beginLayout() {
  if (kit.screen.w != kit.sw || kit.screen.h != kit.sh || kit.screen.px.empty())
    kit.screen = Image(kit.sw > 0 ? kit.sw : 0, kit.sh > 0 ? kit.sh : 0);
  kit.hits.clear();  // keeps its storage for the next frame
  kit.layer = 0;
}

void beginModal() {
  kit.hits.clear();
  kit.layer++;
}

bool pressHit(Pt p) {
  for (size_t i = kit.hits.size(); i-- > 0;) {
    if (!inside(kit.hits[i].R, p)) continue;
    if (!(kit.hits[i].S == currentScene())) return true;
    // A copy: the function may empty or refill the hit list.
    auto f = kit.hits[i].F;
    if (f) f();
    return true;
  }
  return false;
}

void endDrags() {
  kit.slide = nullptr;
  kit.drag = -1;
}

}  // namespace tarn
