#include "engine/workers.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <utility>
#include <mutex>
#include <thread>
#include <vector>

#if !defined(_WIN32)
#include <pthread.h>
#endif
#if defined(__linux__)
#include <sched.h>
#endif

namespace tarn {

namespace {

thread_local bool insideItem = false;

// A little while of polling before a thread sleeps: the calls that follow
// each other within a command (a frame's passes, a replay's slots) then find
// the workers awake instead of paying a wake-up each.
constexpr auto kSpin = std::chrono::microseconds(40);

// Where threads sleep until a counter changes. Sleeping goes through a lock
// and a condition variable rather than std::atomic's wait, which on
// Windows' standard library reads the value before taking its lock and so
// can miss the wake-up that comes in between.
struct Sleepers {
  std::mutex lock;
  std::condition_variable changed;

  // Polls until value differs from old, then sleeps; returns the new value.
  template <typename T>
  T awaitChange(const std::atomic<T>& value, T old) {
    const auto until = std::chrono::steady_clock::now() + kSpin;
    for (int i = 0;; i++) {
      const T now = value.load(std::memory_order_acquire);
      if (now != old) return now;
      if ((i & 63) == 63 && std::chrono::steady_clock::now() > until) break;
      cpuPause();
    }
    std::unique_lock<std::mutex> g(lock);
    changed.wait(g, [&] { return value.load(std::memory_order_acquire) != old; });
    return value.load(std::memory_order_acquire);
  }
  // After the counter changed: a sleeper either saw the change under the
  // lock or is waiting when the lock is passed, so none misses it.
  void wakeOne() {
    { std::lock_guard<std::mutex> g(lock); }
    changed.notify_one();
  }
  void wakeAll() {
    { std::lock_guard<std::mutex> g(lock); }
    changed.notify_all();
  }
};

// One job at a time: the caller publishes it and bumps the generation, every
// thread (the caller too) takes items from the shared counter until none is
// left, and the caller closes the job and waits until the workers that
// joined it have left. Joining and leaving are counter updates, so a job
// costs no lock hand-over between the threads.
struct Pool {
  static constexpr uint32_t kClosed = 1u << 31;

  std::vector<std::thread> threads;
  std::atomic<bool> stopping{false};
  std::atomic<uint32_t> generation{0};  // bumped for each job and to stop
  // The current job, stored before its generation is published.
  std::atomic<const std::function<void(size_t)>*> fn{nullptr};
  std::atomic<size_t> items{0};
  std::atomic<uint32_t> wanted{0};      // workers that may join it
  std::atomic<size_t> next{0};
  // Workers inside the current job, with kClosed once its caller is done
  // with it: no worker joins a closed job.
  std::atomic<uint32_t> inside{kClosed};
  std::exception_ptr failure;           // the first exception an item of the job threw
  int limit = 0;                        // setWorkerCount; 0 = one per processor
  Sleepers idle;                        // workers waiting for a job
  Sleepers closing;                     // the caller waiting for the workers to leave
  std::mutex callers;                   // one job at a time
  std::mutex failed;                    // guards failure

  ~Pool() { stop(); }

  // The processors this process may run on (a machine's share, or the
  // cores `taskset` leaves it): more threads than those would only poll.
  // Asked once: every job asks for it.
  static int processors() {
    static const int n = [] {
#if defined(__linux__)
      cpu_set_t set;
      if (sched_getaffinity(0, sizeof set, &set) == 0) return std::clamp(CPU_COUNT(&set), 1, 64);
#endif
      return std::clamp(int(std::thread::hardware_concurrency()), 1, 64);
    }();
    return n;
  }
  int threadsWanted() const { return limit > 0 ? limit : processors(); }

  // An item that throws (memory running out) ends the job: the items not
  // taken yet are skipped and the caller rethrows it once every thread is out.
  void drain(const std::function<void(size_t)>& f, size_t n) {
    insideItem = true;
    for (size_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < n;) {
      try {
        f(i);
      } catch (...) {
        std::lock_guard<std::mutex> g(failed);
        if (!failure) failure = std::current_exception();
        next.store(n, std::memory_order_relaxed);
      }
    }
    insideItem = false;
  }

  // Each thread that joins a job wakes two more sleeping ones: the caller
  // pays for two wake-ups, not one per processor, and the job reaches every
  // thread after a few steps.
  void wakeTwo() {
    idle.wakeOne();
    idle.wakeOne();
  }

  bool join() {
    uint32_t v = inside.load(std::memory_order_relaxed);
    while (!(v & kClosed) && v < wanted.load(std::memory_order_relaxed))
      if (inside.compare_exchange_weak(v, v + 1, std::memory_order_acq_rel)) return true;
    return false;
  }

  void run(uint32_t seen) {
    for (;;) {
      seen = idle.awaitChange(generation, seen);
      if (stopping.load(std::memory_order_acquire)) return;
      if (!join()) continue;
      wakeTwo();
      drain(*fn.load(std::memory_order_relaxed), items.load(std::memory_order_relaxed));
      if (inside.fetch_sub(1, std::memory_order_acq_rel) == (kClosed | 1)) closing.wakeOne();
    }
  }

  void start(int extra) {
    while (int(threads.size()) < extra) {
      const uint32_t now = generation.load(std::memory_order_acquire);
      threads.emplace_back([this, now] { run(now); });
    }
  }

  void stop() {
    stopping.store(true, std::memory_order_release);
    generation.fetch_add(1, std::memory_order_acq_rel);
    idle.wakeAll();
    for (auto& t : threads)
      if (t.joinable()) t.join();
    threads.clear();
    stopping.store(false, std::memory_order_release);
  }

  // With meanwhile, the caller runs it once the job is published and takes
  // items only after it, so that the workers' waking overlaps its work.
  void forAll(size_t n, const std::function<void(size_t)>& f, const std::function<void()>* meanwhile = nullptr) {
    int extra = std::min<size_t>(size_t(threadsWanted() - 1), meanwhile ? n : n > 0 ? n - 1 : 0);
    std::unique_lock<std::mutex> one(callers, std::try_to_lock);
    if (extra <= 0 || insideItem || !one.owns_lock()) {
      if (meanwhile) (*meanwhile)();
      for (size_t i = 0; i < n; i++) f(i);
      return;
    }
    start(threadsWanted() - 1);
    fn.store(&f, std::memory_order_relaxed);
    items.store(n, std::memory_order_relaxed);
    wanted.store(uint32_t(extra), std::memory_order_relaxed);
    next.store(0, std::memory_order_relaxed);
    inside.store(0, std::memory_order_release);
    generation.fetch_add(1, std::memory_order_acq_rel);
    wakeTwo();
    // The job stays open while meanwhile runs: its failure waits for the workers.
    std::exception_ptr own;
    if (meanwhile) {
      try {
        (*meanwhile)();
      } catch (...) {
        own = std::current_exception();
      }
    }
    drain(f, n);
    // Workers that have not joined yet must not join late.
    for (uint32_t v = inside.fetch_or(kClosed, std::memory_order_acq_rel) | kClosed; v != kClosed;)
      v = closing.awaitChange(inside, v);
    std::exception_ptr e = std::exchange(failure, nullptr);
    if (own) std::rethrow_exception(own);
    if (e) std::rethrow_exception(e);
  }
};

Pool& pool() {
  static Pool p;
  return p;
}

#if !defined(_WIN32)
// A forked child has none of the parent's threads: it starts without them.
void forgetThreadsInChild() {
  Pool& p = pool();
  for (auto& t : p.threads) t.detach();
  p.threads.clear();
  // The parent's sleeping workers are counted inside the condition
  // variables: a broadcast in the child would wait for them forever.
  for (Sleepers* w : {&p.idle, &p.closing}) {
    new (&w->lock) std::mutex();
    new (&w->changed) std::condition_variable();
  }
  new (&p.callers) std::mutex();
  new (&p.failed) std::mutex();
  p.failure = nullptr;
  p.stopping.store(false);
  p.inside.store(Pool::kClosed);
}
const int atForkRegistered = pthread_atfork(nullptr, nullptr, forgetThreadsInChild);
#endif

}  // namespace

void parallelFor(size_t n, const std::function<void(size_t)>& fn) {
  if (n == 0) return;
  pool().forAll(n, fn);
}

void parallelForBeside(size_t n, const std::function<void(size_t)>& fn, const std::function<void()>& meanwhile) {
  pool().forAll(n, fn, &meanwhile);
}

int workerCount() { return pool().threadsWanted(); }

void setWorkerCount(int n) {
  Pool& p = pool();
  std::lock_guard<std::mutex> one(p.callers);
  int old = p.threadsWanted();
  p.limit = std::max(0, n);
  if (p.threadsWanted() < old) p.stop();
}

}  // namespace tarn
