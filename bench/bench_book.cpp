// The sketchbook: turning to a page of 3,000 strokes against one replay of
// that page, a frame of the page-turn animation and the shelf of 24 books
// against an idle main-screen frame, and the flipbook of a 50-page book
// against rebuilding and rendering its 50 pages.
#include <chrono>
#include <cmath>
#include <random>
#include <vector>

#include "bench.h"
#include "cold_replay.h"
#include "book/browse.h"
#include "book/flipbook.h"
#include "book/page_turn.h"
#include "codec/codec.h"
#include "engine/clock.h"
#include "engine/compose.h"
#include "engine/engine_state.h"
#include "engine/history_state.h"
#include "engine/layer_cache.h"
#include "engine/replay.h"
#include "project/library_list.h"
#include "project/pages.h"
#include "ui/kit.h"
#include "ui/menus.h"
#include "ui/screen.h"
#include "ui/screen_state.h"
#include "ui/studio.h"

namespace {

using namespace tarn;

// n pen strokes of 60 points wandering over a w x h page.
Slice<Stroke> wandering(int n, int w, int h, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> u(0, 1);
  std::vector<Stroke> strokes;
  for (int i = 0; i < n; i++) {
    Stroke s;
    s.Brush = i % 6;
    s.Size = 2 + i % 13;
    s.Layer = i % 3;
    s.Seed = i + 1;
    s.Ink = {uint8_t(i * 7), uint8_t(i * 13), uint8_t(i * 29), 255};
    double x = 20 + u(rng) * (w - 40), y = 20 + u(rng) * (h - 40), a = u(rng) * 6.28;
    std::vector<P> pts;
    for (int k = 0; k < 60; k++) {
      a += (u(rng) - 0.5) * 0.6;
      x += 2.5 * std::cos(a);
      y += 2.5 * std::sin(a);
      pts.push_back({x, y, 0.3 + 0.7 * u(rng)});
    }
    s.Points = Slice<P>(std::move(pts));
    strokes.push_back(std::move(s));
  }
  return Slice<Stroke>(std::move(strokes));
}

void freshBook(int w, int h) {
  resetEngine();
  resetBook();
  resetHistory();
  resetBrowse();
  resetKit();
  kit.sw = 1180;
  kit.sh = 790;
  resetScreen();
  resetMenus();
  start(w, h);
}

// A book of n pages, each with `strokes` strokes and its thumbnail.
void makeBook(int n, int strokes) {
  freshBook(1080, 1350);
  syncPage();  // the first page joins the list, as "nextpage" does
  for (int i = 0; i < n; i++) {
    if (i > 0) turn(i);
    engine.doc.Strokes = wandering(strokes, 1080, 1350, unsigned(i + 1));
    replayAll();
  }
  syncPage();
}

double idleFrame() {
  kit.popup.clear();
  renderUI();
  return bench::seconds([] { renderUI(); }, 100);
}

// Turning to a page the layer cache has not seen (the cache emptied
// first), against replaying that page from blank; and, as a figure, turning
// back to it while the cache still holds its layers.
const bench::Register turnPage("book_turn", [] {
  freshBook(1080, 1350);
  syncPage();
  turn(1);
  engine.doc.Strokes = wandering(3000, 1080, 1350, 5);
  replayAll();
  syncPage();
  double cold = 1e9, warm = 1e9;
  for (int k = 0; k < 3; k++) {
    turn(0);
    resetLayerCache();
    cold = std::min(cold, bench::elapsed([] { turn(1); }));
    turn(0);
    warm = std::min(warm, bench::elapsed([] { turn(1); }));
  }
  const double reference = bench::seconds(bench::coldReplay, 3);
  bench::reportTime("book: turning to a page of 3000 strokes vs one replay of it", "s", cold, reference, 1.2);
  bench::reportFigure("book: turning back to it from the layer cache", "s", warm);
});

const bench::Register fanFrame("book_fan_frame", [] {
  makeBook(10, 40);
  turn(4);
  const double idle = idleFrame();
  action("fan");
  nav(1, true, nowMs());
  renderUI();
  // Mid-turn: the focused card slides in over the whole 200 ms.
  const double ours = bench::seconds(
      [] {
        browse.flipStart = nowMs() - 60;
        renderUI();
      },
      100);
  bench::reportTime("book: page-turn animation frame 1180x790 vs idle main-screen frame", "s", ours, idle, 10);
});

const bench::Register shelf("book_shelf", [] {
  makeBook(2, 40);
  const double idle = idleFrame();
  library.recent.clear();
  for (int i = 0; i < 24; i++) {
    Image art(352, 352);
    for (int y = 0; y < 352; y++)
      for (int x = 0; x < 352; x++) art.set(x, y, {uint8_t(x + i * 9), uint8_t(y), uint8_t(i * 10), 255});
    library.recent.push_back(Item{"/b/" + std::to_string(i) + ".tarn", "Libro", 3, Bytes(codec::encodePng(art))});
  }
  action("shelf");
  renderUI();
  const double ours = bench::seconds([] { renderUI(); }, 100);
  bench::reportTime("book: shelf of 24 books vs idle main-screen frame", "s", ours, idle, 3);
});

const bench::Register flipbook("book_flipbook", [] {
  makeBook(50, 30);
  ByteVec out;
  const double ours = bench::seconds(
      [&] {
        out.clear();
        flip(out);
      },
      1);
  Image page(1080, 1350);
  const double reference = bench::seconds(
      [&] {
        for (int64_t i = 0; i < 50; i++) {
          activate(i);
          render(page, 0);
        }
      },
      1);
  bench::reportTime("book: flipbook of 50 pages vs rebuilding and rendering them", "s", ours, reference, 1.5);
});

}  // namespace
