// Replay on the workers gives the bytes of a replay one stroke after
// another, for every kind of stroke, on pages whose sizes do not divide into
// bands evenly.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "engine/dab.h"
#include "engine/workers.h"
#include "replay_fixture.h"

using namespace tarn;
using namespace replaytest;

namespace {

Bytes maskPng(int w, int h, int seed) {
  Mask m(w, h);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) m.at(x, y) = uint8_t(((x / 7 + y / 5 + seed) % 3) * 120);
  return Bytes(codec::encodeMaskPng(m));
}

Bytes picture(int w, int h, int seed) {
  Image im(w, h);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      uint8_t a = uint8_t((x * 5 + y * 3 + seed * 40) % 256);
      im.set(x, y, {uint8_t(a / 2), uint8_t(a / 3), uint8_t(a / 4), a});
    }
  return Bytes(codec::encodePng(im));
}

// A page of every kind of stroke: the classic tools in every pixel mode,
// nibs (dry, square, bitmap tips, tilt), symmetry, alpha lock, erasers,
// wobble, stencils (valid, of another size, corrupt), rasters of every
// size, fills with reversed and outside runs, frame sets with a corrupt
// entry, text and strokes on slots that do not exist.
void randomPage(int w, int h, uint32_t seed, int strokes) {
  resetEngine();
  start(w, h);
  std::mt19937 rng(seed);
  auto uni = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
  auto pick = [&](int n) { return int(rng() % uint32_t(n)); };
  Bytes stencils[3] = {maskPng(w, h, 1), maskPng(w / 2, h + 3, 2), Bytes::of(std::string_view("not a png"))};
  std::vector<Stroke> list;
  for (int i = 0; i < strokes; i++) {
    Stroke s;
    s.Layer = pick(20) == 0 ? (pick(2) ? 300 : -1) : pick(4);
    s.Seed = i + 1;
    s.Ink = {uint8_t(rng()), uint8_t(rng()), uint8_t(rng()), uint8_t(128 + pick(128))};
    int kind = pick(20);
    if (kind == 0) {
      s.Raster = pick(4) == 0 ? Bytes::of(std::string_view("junk")) : picture(w + pick(3) * 9 - 9, h - pick(2) * 11, i);
    } else if (kind == 1) {
      std::vector<Run> runs;
      for (int k = 0; k < 30; k++) runs.push_back({pick(w + 20) - 10, pick(h + 10) - 5, pick(w + 20) - 10});
      s.Runs = Slice<Run>(std::move(runs));
    } else if (kind == 2) {
      s.Raster = picture(w, h, i);
      s.Variants = Slice<Bytes>({picture(w, h, i + 1), pick(2) ? Bytes::of(std::string_view("x")) : picture(w - 5, h, i + 2),
                                 picture(w, h + 4, i + 3)});
    } else if (kind == 3) {
      s.Caption = "hola";
      s.Pt = 12;
    } else {
      s.Brush = pick(25);
      s.Size = 1 + pick(30);
      s.Mode = pick(5) == 0 ? 1 : (pick(6) == 0 ? 2 : 0);
      s.Wiggle = pick(4) == 0 ? pick(6) : 0;
      s.Rough = pick(3) == 0 ? pick(5) : 0;
      s.Erase = s.Brush == 6 || s.Brush == 16 || pick(12) == 0;
      s.Lock = !s.Erase && pick(6) == 0;
      s.Symmetric = pick(5) == 0;
      if (pick(6) == 0) s.Restrict = stencils[pick(3)];
      if (pick(4) == 0) {
        Nib n{.Style = int64_t(pick(3) == 0 ? 1 : (pick(3) == 0 ? 8 : 2)), .Width = s.Size, .Flow = 40 + pick(61),
              .Grain = pick(60), .Spacing = 5 + pick(100), .Rotation = pick(180), .Flat = 20 + pick(81),
              .Velocity = pick(50), .Tilt = pick(60), .PressureWidth = pick(100), .PressureFlow = pick(100),
              .Tooth = pick(80), .Mid = 10 + pick(80)};
        if (pick(3) == 0) {
          ByteVec tip(4096);
          for (size_t k = 0; k < tip.size(); k++) tip[k] = uint8_t((k * 37) % 256);
          n.Tip = Bytes(std::move(tip));
        }
        s.Nib = n;
        s.Lean = pick(70);
      }
      std::vector<P> pts;
      double x = uni(-20, w + 20), y = uni(-20, h + 20), a = uni(0, 6.3);
      int n = 1 + pick(25);
      for (int k = 0; k < n; k++) {
        a += uni(-0.7, 0.7);
        double step = uni(0.5, 14);
        x += step * std::cos(a);
        y += step * std::sin(a);
        pts.push_back({x, y, uni(0, 1)});
      }
      s.Points = Slice<P>(std::move(pts));
    }
    list.push_back(std::move(s));
  }
  engine.doc.Strokes = Slice<Stroke>(std::move(list));
}

}  // namespace

TEST(ReplayParallel, EveryKindOfStrokeMatchesOneByOne) {
  const int sizes[][2] = {{157, 131}, {64, 300}, {333, 17}};
  for (int workers : kWorkerCounts) {
    WorkersGuard guard(workers);
    for (uint32_t seed = 1; seed <= 3; seed++) {
      auto [w, h] = sizes[seed - 1];
      randomPage(w, h, seed, 260);
      Layers expect = oneByOne();
      replayAll();
      EXPECT_EQ(difference(engine.layers, expect), "") << "workers " << workers << " seed " << seed;
      for (int l = 0; l < 4; l++) {
        rebuild(l);
        EXPECT_EQ(difference(engine.layers, expect), "") << "rebuild " << l << " workers " << workers;
      }
    }
  }
}

TEST(ReplayParallel, BandsOfADabMakeTheWholeDab) {
  // A dab painted band by band, in bands of every height, equals the dab
  // painted at once: for classic tools, hard pixels and nibs.
  Stroke classic;
  classic.Size = 23;
  classic.Brush = 14;
  classic.Ink = {200, 10, 30, 255};
  Stroke hard = classic;
  hard.Mode = 1;
  hard.Brush = 3;
  Stroke nib = classic;
  nib.Mode = 1;
  nib.Nib = Nib{.Style = 8, .Width = 23, .Flow = 80, .Grain = 20, .Spacing = 10, .Rotation = 30, .Flat = 60,
                .Mid = 50};
  for (const Stroke* s : {&classic, &hard, &nib}) {
    Image whole(60, 50);
    dot(whole, *s, 29.3, 24.6, 0.8);
    for (int band = 1; band <= 9; band++) {
      Image parts(60, 50);
      for (int y = 0; y < 50; y += band) dot(parts, *s, 29.3, 24.6, 0.8, RowBand{y, y + band});
      EXPECT_EQ(parts, whole) << "band " << band;
    }
    int lo, hi;
    dabRows(*s, 24.6, 0.8, lo, hi);
    for (int y = 0; y < 50; y++)
      if (y < lo || y > hi)
        for (int x = 0; x < 60; x++) EXPECT_EQ(whole.get(x, y).A, 0) << "row " << y << " outside " << lo << ".." << hi;
  }
}

TEST(ReplayParallel, EveryItemRunsOnceWhateverTheWorkers) {
  for (int workers : {1, 2, 5, 16}) {
    WorkersGuard guard(workers);
    EXPECT_EQ(workerCount(), workers);
    std::vector<std::atomic<int>> hits(1000);
    parallelFor(hits.size(), [&](size_t i) {
      hits[i]++;
      // A loop started from inside an item runs on that thread.
      if (i % 100 == 0) parallelFor(3, [&](size_t) { hits[i]++; });
    });
    for (size_t i = 0; i < hits.size(); i++) ASSERT_EQ(hits[i], i % 100 == 0 ? 4 : 1) << i;
  }
}

// A process forked while the workers wait for work (the memory tests measure
// in a forked child) runs its own loops in the child: the parent's waiting
// workers are not there to be woken, and the child must not wait for them.
TEST(ReplayParallel, AForkedChildRunsItsOwnLoops) {
#if defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the thread sanitizer starts no threads after a fork of a threaded process";
#endif
  WorkersGuard guard(4);
  std::vector<std::atomic<int>> warm(64);
  for (int round = 0; round < 3; round++) parallelFor(warm.size(), [&](size_t i) { warm[i]++; });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));  // every worker back asleep
  pid_t pid = fork();
  if (pid == 0) {
    std::vector<std::atomic<int>> hits(200);
    for (int round = 0; round < 3; round++) parallelFor(hits.size(), [&](size_t i) { hits[i]++; });
    for (auto& h : hits)
      if (h != 3) _exit(2);
    _exit(0);
  }
  ASSERT_GT(pid, 0);
  int status = 0;
  bool ended = false;
  for (int waited = 0; waited < 1000 && !ended; waited++) {  // 10 s at most
    ended = waitpid(pid, &status, WNOHANG) == pid;
    if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (!ended) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  ASSERT_TRUE(ended) << "the child hangs in its first loop";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}
