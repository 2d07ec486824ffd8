// The process exports and the live replay on a 1080 x 1350 page of 3,000
// strokes drawn with the pointer's capture path: the process GIF against one
// replay plus 61 renders, the video writers against JPEG encoding alone, the
// full-resolution video against replay, renders and encodes, and the
// longest live replay tick against the frame budget.
#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <random>

#include "bench.h"
#include "cold_replay.h"
#include "codec/codec.h"
#include "codec/gif_anim.h"
#include "engine/clock.h"
#include "engine/compose.h"
#include "engine/engine_state.h"
#include "engine/layer_cache.h"
#include "engine/process_replay.h"
#include "engine/raster.h"
#include "engine/replay.h"
#include "export/process_frames.h"
#include "export/process_movies.h"
#include "export/process_video.h"
#include "project/capture.h"
#include "project/pages.h"
#include "ui/app.h"
#include "ui/commands.h"
#include "ui/menus.h"
#include "ui/screen_state.h"
#include "ui/studio.h"

namespace {

using namespace tarn;

// 3,000 strokes of 30 moves at pressure 0.7 with six tools, through the
// same capture calls a drag makes.
void drawPage() {
  resetEngine();
  resetBook();
  start(1080, 1350);
  std::mt19937 rng(13);
  std::uniform_real_distribution<double> u(0, 1);
  const int tools6[] = {0, 1, 2, 3, 4, 5};
  for (int i = 0; i < 3000; i++) {
    engine.tool = tools6[i % 6];
    engine.layer = i % 3;
    engine.ink = i % 20;
    double x = 40 + u(rng) * 1000, y = 40 + u(rng) * 1270, a = u(rng) * 6.28;
    beginStroke(x, y, 0.7);
    for (int k = 0; k < 30; k++) {
      a += (u(rng) - 0.5) * 0.5;
      x += 3 * std::cos(a), y += 3 * std::sin(a);
      addSample(x, y, 0.7);
    }
    endStroke();
  }
}


double peakMiB() {
  rusage r{};
  getrusage(RUSAGE_SELF, &r);
  return double(r.ru_maxrss) / 1024;
}

const bench::Register processGif("process_gif", [] {
  drawPage();
  ByteVec gif;
  const double ours = bench::seconds([&] {
    gif.clear();
    processGIF(gif, ProcessOptions{}, OverlayText{});
  }, 2);
  const ProcessGeometry g = processGeometry(1080, 1350, 0);
  const double reference = bench::seconds([&] {
    bench::coldReplay();
    Image page(1080, 1350), frame(g.w, g.h);
    for (int j = 0; j <= 60; j++) {
      render(page, 0);
      scaleInto(frame, page, g.page);
    }
  }, 2);
  bench::reportTime("process GIF: 3000 strokes 1080x1350 vs one replay plus 61 renders at 640 px", "s", ours, reference, 1.5);

  // The writers alone, from the decoded frames of that GIF.
  auto frames = codec::decodeGifFrames(gif);
  if (!frames) return;
  ByteVec out;
  const double mp4Time = bench::seconds([&] {
    out.clear();
    mp4Frames(out, *frames);
  }, 3);
  const double aviTime = bench::seconds([&] {
    out.clear();
    movieFrames(out, *frames);
  }, 3);
  const double jpegs = bench::seconds([&] {
    for (auto& f : *frames) codec::encodeJpeg(f.im, 95);
  }, 3);
  bench::reportTime("MP4 writing of the 61 process frames vs libjpeg-turbo encoding them", "s", mp4Time, jpegs, 1.2);
  bench::reportTime("AVI writing of the 61 process frames vs libjpeg-turbo encoding them", "s", aviTime, jpegs, 1.2);
});

const bench::Register fullVideo("process_video", [] {
  drawPage();
  const std::string path = (std::filesystem::temp_directory_path() / "tarn-bench-video.mp4").string();
  // 570 frames over the replay and 30 of hold: 600 frames at 30 a second.
  const double before = peakMiB();
  processVideo(path, VideoSettings{30, 2, 0, false});
  const double shortPeak = peakMiB();
  const double ours = bench::elapsed([&] { processVideo(path, VideoSettings{30, 19, 0, false}); });
  const double longPeak = peakMiB();
  std::filesystem::remove(path);
  const double reference = bench::elapsed([] {
    bench::coldReplay();
    Image page(1080, 1350);
    for (int k = 0; k < 600; k++) {
      render(page, 0);
      codec::encodeJpeg(page, 95);
    }
  });
  bench::reportTime("full-resolution video: 600 frames of 3000 strokes vs one replay plus 600 renders and JPEGs", "s",
                    ours, reference, 1.3);
  bench::reportFigure("full-resolution video: peak memory growth, 90 frames", "MiB", shortPeak - before);
  bench::reportFigure("full-resolution video: peak memory growth, 600 frames beyond 90", "MiB", longPeak - shortPeak);
});

const bench::Register liveTicks("replay_ticks", [] {
  drawPage();
  resetKit();
  kit.sw = 1180, kit.sh = 790;
  resetScreen();
  resetMenus();
  screen.intro = false;
  renderUI();
  const double idle = bench::seconds([] { renderUI(); }, 50);
  int64_t now = 1768467600000;
  clockSource.nowMs = [&now] { return now; };
  startReplay();
  double longest = 0, lt = 0, lp = 0;
  while (engine.replay) {
    now += kTickMs;
    bool paint = false;
    double t = bench::elapsed([&] { paint = appTick(); });
    double q = paint ? bench::elapsed([] { renderUI(); }) : 0;
    lt = std::max(lt, t), lp = std::max(lp, q);
    longest = std::max(longest, t + q);
  }

  resetClock();
  // The budget is one 16 ms frame: the goal is that share of the idle frame.
  bench::reportTime("live replay: longest tick and paint on 3000 strokes vs an idle frame (goal: 16 ms)", "s",
                    longest, idle, 0.016 / idle);
  bench::reportFigure("live replay: longest step of the replay alone", "s", lt);
  bench::reportFigure("live replay: longest paint of a replay frame", "s", lp);
});

}  // namespace
