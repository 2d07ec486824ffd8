#pragma once
// Fork-join inside one call: job(0) .. job(n - 1) run on worker threads that
// all end before the call returns. Jobs must touch only their own data.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <thread>
#include <vector>

namespace tarn {

template <class Job>
void forkJoin(size_t n, const Job& job) {
  size_t workers = std::min<size_t>(n, std::max(1u, std::thread::hardware_concurrency()));
  if (workers <= 1) {
    for (size_t i = 0; i < n; i++) job(i);
    return;
  }
  std::atomic<size_t> next{0};
  auto run = [&] {
    for (size_t i; (i = next.fetch_add(1)) < n;) job(i);
  };
  std::vector<std::jthread> pool;
  pool.reserve(workers - 1);
  for (size_t w = 1; w < workers; w++) pool.emplace_back(run);
  run();
}

}  // namespace tarn
