#include "engine/workers.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#if !defined(_WIN32)
#include <pthread.h>
#endif

namespace tarn {

namespace {

thread_local bool insideItem = false;

// One job at a time: the caller publishes it under the lock, every thread
// (the caller too) takes items from the shared counter until none is left,
// and the caller waits until the workers that joined the job have left it.
struct Pool {
  std::mutex lock;                 // guards everything below but the counters
  std::condition_variable wake, idle;
  std::vector<std::thread> threads;
  bool stopping = false;
  uint64_t generation = 0;         // bumped for each job
  const std::function<void(size_t)>* fn = nullptr;
  size_t items = 0;
  int wanted = 0;                  // workers that may join the current job
  int joined = 0, busy = 0;
  std::atomic<size_t> next{0};
  int limit = 0;                   // setWorkerCount; 0 = one per processor
  std::mutex callers;              // one job at a time

  ~Pool() { stop(); }

  static int processors() { return std::clamp(int(std::thread::hardware_concurrency()), 1, 64); }
  int threadsWanted() const { return limit > 0 ? limit : processors(); }

  void drain(const std::function<void(size_t)>& f, size_t n) {
    insideItem = true;
    for (size_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < n;) f(i);
    insideItem = false;
  }

  void run() {
    uint64_t seen = 0;
    std::unique_lock<std::mutex> g(lock);
    for (;;) {
      wake.wait(g, [&] { return stopping || (generation != seen && joined < wanted); });
      if (stopping) return;
      seen = generation;
      joined++;
      busy++;
      const auto* f = fn;
      size_t n = items;
      g.unlock();
      drain(*f, n);
      g.lock();
      if (--busy == 0) idle.notify_all();
    }
  }

  void start(int extra) {
    while (int(threads.size()) < extra) threads.emplace_back([this] { run(); });
  }

  void stop() {
    {
      std::lock_guard<std::mutex> g(lock);
      stopping = true;
    }
    wake.notify_all();
    for (auto& t : threads)
      if (t.joinable()) t.join();
    threads.clear();
    stopping = false;
  }

  void forAll(size_t n, const std::function<void(size_t)>& f) {
    int extra = std::min<size_t>(size_t(threadsWanted() - 1), n > 0 ? n - 1 : 0);
    std::unique_lock<std::mutex> one(callers, std::try_to_lock);
    if (extra <= 0 || insideItem || !one.owns_lock()) {
      for (size_t i = 0; i < n; i++) f(i);
      return;
    }
    {
      std::lock_guard<std::mutex> g(lock);
      start(threadsWanted() - 1);
      fn = &f;
      items = n;
      next.store(0, std::memory_order_relaxed);
      wanted = extra;
      joined = 0;
      generation++;
    }
    wake.notify_all();
    drain(f, n);
    std::unique_lock<std::mutex> g(lock);
    // Workers that never got to join this job must not join it late.
    wanted = joined;
    idle.wait(g, [&] { return busy == 0; });
    fn = nullptr;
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
  new (&p.lock) std::mutex();
  new (&p.callers) std::mutex();
  // The parent's workers were waiting on these: their state counts waiters
  // the child does not have.
  new (&p.wake) std::condition_variable();
  new (&p.idle) std::condition_variable();
  p.busy = p.joined = 0;
}
const int atForkRegistered = pthread_atfork(nullptr, nullptr, forgetThreadsInChild);
#endif

}  // namespace

void parallelFor(size_t n, const std::function<void(size_t)>& fn) {
  if (n == 0) return;
  pool().forAll(n, fn);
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
