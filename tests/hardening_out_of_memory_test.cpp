// Memory running out in the middle of opening a project, an undo and a page
// turn: the program goes on, says so, and the project is as it was. Every
// allocation of this test program goes through the operator new below,
// which fails the n-th allocation once asked to. The sanitizers keep the
// operators of their own, so there these tests stand aside.
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>

#include "book/page_turn.h"
#include "engine/workers.h"
#include "engine_fixture.h"
#include "export/save_kinds.h"
#include "project/project_file.h"
#include "replay_fixture.h"
#include "ui/studio.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TARN_OWN_OPERATOR_NEW 0
#else
#define TARN_OWN_OPERATOR_NEW 1
#endif

namespace {
std::atomic<long> allocations{0};   // counted while counting is on
std::atomic<long> failAt{-1};       // the allocation to fail, -1 for none
std::atomic<bool> counting{false};

#if TARN_OWN_OPERATOR_NEW
void* allocate(size_t n) {
  if (counting.load(std::memory_order_relaxed) && allocations.fetch_add(1, std::memory_order_relaxed) == failAt.load())
    throw std::bad_alloc();
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
#endif
}  // namespace

#if TARN_OWN_OPERATOR_NEW
void* operator new(size_t n) { return allocate(n); }
void* operator new[](size_t n) { return allocate(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
#endif

using namespace tarn;
using namespace replaytest;

namespace {

// Allocations fn makes, then fn run again failing the k-th of them for
// several k spread over that count; check() after each.
void failEverywhere(const std::function<void()>& setup, const std::function<void()>& fn,
                    const std::function<void(long)>& check) {
  setup();
  allocations = 0;
  failAt = -1;
  counting = true;
  fn();
  counting = false;
  const long total = allocations;
  ASSERT_GT(total, 10);
  for (long k = 0; k < total; k += std::max(1L, total / 23)) {
    setup();
    allocations = 0;
    failAt = k;
    counting = true;
    fn();
    counting = false;
    failAt = -1;
    check(k);
    if (::testing::Test::HasFatalFailure()) return;
  }
}

struct OutOfMemory : EngineTest {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("tarn-oom-" + std::to_string(getpid()));
  void SetUp() override {
    if (!TARN_OWN_OPERATOR_NEW) GTEST_SKIP() << "the sanitizer's own operator new is in use";
    EngineTest::SetUp();
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  static void freshPage() {
    resetEngine();
    resetBook();
    resetHistory();
    resetLayerCache();
    start(96, 80);
  }
  // A page of n strokes over the three layers, one of them wobbling.
  static void drawPage(int n) {
    for (int i = 0; i < n; i++) {
      engine.layer = engine.doc.Order[size_t(i % 3)];
      engine.wig = i % 5 == 0 ? 2 : 0;
      line(5 + i % 9 * 9, 5 + i % 7 * 10, 90 - i % 8 * 9, 75 - i % 6 * 11, 6);
    }
  }
};

}  // namespace

TEST_F(OutOfMemory, OpeningAProjectLeavesTheOpenOneAsItWas) {
  const std::string other = (dir / "other.tarn").string();
  drawPage(40);
  ASSERT_FALSE(save(other, "tarn", 0));
  for (int workers : {1, 9}) {
    WorkersGuard guard(workers);
    Slice<Stroke> mine;
    failEverywhere(
        [&] {
          freshPage();
          drawPage(7);
          mine = engine.doc.Strokes;
        },
        [&] {
          Err e = load(other, false);
          if (failAt >= 0 && e) {
            EXPECT_EQ(e.msg, "Proyecto inválido");
          }
        },
        [&](long k) {
          // Either it opened whole or nothing changed.
          const size_t n = engine.doc.Strokes.size();
          ASSERT_TRUE(n == 40 || (n == 7 && engine.doc.Strokes == mine)) << "failing allocation " << k;
          ASSERT_EQ(difference(engine.layers, oneByOne()), "") << "failing allocation " << k;
        });
  }
}

TEST_F(OutOfMemory, UndoAndPageTurnsSayItAndChangeNothing) {
  for (const char* id : {"undo", "prev"}) {
    SCOPED_TRACE(id);
    WorkersGuard guard(9);
    size_t strokes = 0;
    failEverywhere(
        [&] {
          freshPage();
          drawPage(30);
          syncPage();
          turn(1);
          drawPage(5);
          resetLayerCache();  // the undo and the turn replay from blank
          engine.message.clear();
          strokes = engine.doc.Strokes.size();
        },
        [&] { action(id); },
        [&](long k) {
          const size_t n = engine.doc.Strokes.size();
          if (n == strokes) {
            EXPECT_EQ(engine.message, "Memoria insuficiente") << "failing allocation " << k;
          }
          ASSERT_EQ(difference(engine.layers, oneByOne()), "") << "failing allocation " << k;
        });
  }
}
