// The main screen: an idle frame against one plain copy of the screen
// image, and the canvas recomposition of one pointer move during a stroke in
// light mode against a full render of the page.
#include <cmath>
#include <cstring>
#include <vector>

#include "bench.h"
#include "engine/compose.h"
#include "engine/engine_state.h"
#include "project/capture.h"
#include "project/pages.h"
#include "ui/kit.h"
#include "ui/menus.h"
#include "ui/screen.h"
#include "ui/screen_state.h"

namespace {

using namespace tarn;

void freshScreen(int w, int h) {
  resetEngine();
  resetBook();
  resetKit();
  kit.sw = w;
  kit.sh = h;
  resetScreen();
  resetMenus();
}

// A page with some ink on its three layers, drawn like the pointer does.
void inkPage() {
  for (int l = 0; l < 3; l++) {
    engine.layer = l;
    for (int k = 0; k < 12; k++) {
      double y = 80 + 100 * k + 30 * l;
      beginStroke(60, y, 0.8);
      for (int i = 1; i <= 60; i++) addSample(60 + 16 * i, y + 40 * std::sin(i * 0.2 + l), 0.5 + 0.4 * std::sin(i * 0.3));
      endStroke();
    }
  }
  engine.layer = 2;
}

void benchIdleFrame() {
  freshScreen(1180, 790);
  inkPage();
  renderUI();  // lays out once and fills the view cache
  const double ours = bench::seconds([] { renderUI(); }, 200);
  std::vector<uint8_t> copy(kit.screen.px.size());
  const double plain = bench::seconds([&] { std::memcpy(copy.data(), kit.screen.px.data(), copy.size()); }, 30);
  bench::reportTime("ui idle frame 1180x790 vs screen copy", "s", ours, plain, 3.0);
}

void benchStrokeMove() {
  freshScreen(1180, 790);
  inkPage();
  engine.lean = true;
  renderUI();
  // A stroke in progress: the first frame after the press is a full render.
  beginStroke(300, 300, 0.7);
  renderUI();
  double x = 300;
  const double ours = bench::seconds(
      [&] {
        x += 3;
        if (x > 900) x = 300;
        addSample(x, 300 + 0.2 * x, 0.7);
        composeView();
      },
      200);
  endStroke();
  Image page;
  const double full = bench::seconds([&] { render(page, 0); }, 10);
  bench::reportTime("ui stroke move recomposition 1080x1350 vs render", "s", ours, full, 0.05);
}

bench::Register idle("ui_idle_frame", benchIdleFrame);
bench::Register stroke("ui_stroke_move", benchStrokeMove);

}  // namespace
