// Input to ink: the work between a pointer move and the frame that shows
// its dabs (move() then renderUI()), per move, on a 1080 x 1350 page in a
// 1180 x 790 window with the default pen.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "bench.h"
#include "engine/engine_state.h"
#include "engine/history_state.h"
#include "project/pages.h"
#include "ui/font.h"
#include "ui/input_state.h"
#include "ui/menus.h"
#include "ui/new_project.h"
#include "ui/screen_state.h"
#include "ui/studio.h"

namespace {

void freshStudio() {
  tarn::resetEngine();
  tarn::resetBook();
  tarn::resetHistory();
  tarn::resetKit();
  tarn::kit.sw = 1180;
  tarn::kit.sh = 790;
  tarn::resetScreen();
  tarn::resetInput();
  tarn::resetForm();
  tarn::resetMenus();
  tarn::initFonts();
  tarn::renderUI();  // the first layout places the view
}

bench::Register r("input", [] {
  freshStudio();
  constexpr int kStrokes = 6, kMoves = 400;
  std::vector<double> us;
  us.reserve(kStrokes * kMoves);
  for (int k = 0; k < kStrokes; k++) {
    // A loose spiral around the page centre, one stroke per turn.
    auto at = [&](int i) {
      double t = double(i) / kMoves, a = 6.2832 * t + k;
      double rad = 120 + 300 * t;
      return tarn::toScreen(540 + rad * std::cos(a), 675 + rad * std::sin(a) * 1.2);
    };
    tarn::kit.cursor = at(0);
    tarn::down(1);
    tarn::renderUI();
    for (int i = 1; i <= kMoves; i++) {
      tarn::kit.cursor = at(i);
      double v = 0.4 + 0.5 * std::sin(i * 0.05);
      auto t0 = std::chrono::steady_clock::now();
      tarn::move(v);
      tarn::renderUI();
      us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
    }
    tarn::up();
    tarn::renderUI();
  }
  double mean = 0;
  for (double u : us) mean += u;
  mean /= double(us.size());
  std::sort(us.begin(), us.end());
  double p99 = us[std::min(us.size() - 1, size_t(std::ceil(0.99 * double(us.size()))) - 1)];
  bench::reportFigure("input to ink, mean per move", "us", mean);
  bench::reportFigure("input to ink, 99th percentile", "us", p99);
  bench::reportFigure("input to ink, strokes drawn", "strokes", double(tarn::engine.doc.Strokes.size()));
});

}  // namespace
