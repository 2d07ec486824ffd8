#pragma once
// The engine's worker threads. Pixel work inside one call is split into
// independent items and run fork-join: the calling thread takes part, the
// call returns only when every item is done, and no worker touches anything
// outside the items it was handed. With one thread (a one-core machine, or
// setWorkerCount(1)) the same items run in the same code on the caller.
#include <cstddef>
#include <functional>

namespace tarn {

// Runs fn(0) .. fn(n - 1), spread over the workers; items may run in any
// order and at the same time. A call made from inside an item, or from a
// second thread while the pool is busy, runs its items on the calling thread.
void parallelFor(size_t n, const std::function<void(size_t)>& fn);

// The same while the calling thread runs meanwhile, which touches nothing the
// items touch; the caller takes items once meanwhile is done.
void parallelForBeside(size_t n, const std::function<void(size_t)>& fn, const std::function<void()>& meanwhile);

// A hint to the processor inside a busy wait.
inline void cpuPause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

// Threads that take part in a parallelFor, the caller included (at least 1).
int workerCount();

// Sets the number of threads taking part (tests and benchmarks); 0 goes back
// to one per processor. The pool's threads are started once, on first need,
// and stopped and joined when the program exits.
void setWorkerCount(int n);

}  // namespace tarn
