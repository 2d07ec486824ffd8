#pragma once
// Memory measures of the hardening tests: a piece of work runs in a forked
// child, which reports how far its address space or resident set grew.
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>

namespace hardening {

inline constexpr int64_t kMiB = 1 << 20;

// A decode may take the largest picture the limits allow (30,000,000 pixels,
// 114.4 MiB) plus at most 256 MiB of working memory (a progressive CMYK
// JPEG's coefficients, a TIFF strip of 16-bit samples), and a few MiB of the
// libraries' tables, whatever its header claims.
inline constexpr int64_t kLargestPicture = int64_t(30000000) * 4;
inline constexpr int64_t kDecodeWorking = 256 * kMiB, kTables = 4 * kMiB;

// A field of /proc/self/status ("VmPeak:", "VmHWM:") in bytes.
inline int64_t statusBytes(const char* key) {
  std::ifstream f("/proc/self/status");
  std::string k;
  int64_t kb = -1;
  while (f >> k) {
    if (k == key) {
      f >> kb;
      return kb * 1024;
    }
    f.ignore(1 << 12, '\n');
  }
  return -1;
}

// How far the field `key` grows while `work` runs in a child process (a
// child starts with its peaks at its current size); -1 when the child fails.
// VmPeak is the measure RLIMIT_AS enforces: memory reserved and never
// touched counts too. VmHWM is the peak resident set.
inline int64_t growthInChild(const char* key, const std::function<void()>& work) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  std::fflush(nullptr);  // what the child prints comes out once, after the parent's
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    int64_t before = statusBytes(key);
    work();
    int64_t growth = statusBytes(key) - before;
    ssize_t k = write(fds[1], &growth, sizeof growth);
    std::fflush(nullptr);
    _exit(k == sizeof growth ? 0 : 3);
  }
  close(fds[1]);
  int64_t growth = -1;
  if (read(fds[0], &growth, sizeof growth) != sizeof growth) growth = -1;
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? growth : -1;
}

inline int64_t peakGrowth(const std::function<void()>& work) { return growthInChild("VmPeak:", work); }

// A piece of work run in a child under a memory ceiling (the growth of its
// address space, enforced by RLIMIT_AS except under the address sanitizer,
// which reserves terabytes of its own) and a time limit (SIGALRM ends it).
struct Bounded {
  bool finished = false;  // the work ran to its end and returned true
  int64_t growth = -1;    // of VmPeak, in bytes
  double ms = 0;
  int status = 0;         // the child's wait status
};

inline Bounded underLimits(int64_t ceiling, int seconds, const std::function<bool()>& work) {
  int fds[2];
  Bounded b;
  if (pipe(fds) != 0) return b;
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    malloc_trim(0);  // freed memory the parent kept counts as growth when reused
    const int64_t before = statusBytes("VmSize:");
#if !defined(__SANITIZE_ADDRESS__)
    rlimit r{rlim_t(before + ceiling), rlim_t(before + ceiling)};
    if (setrlimit(RLIMIT_AS, &r) != 0) _exit(6);
#endif
    alarm(unsigned(seconds));
    auto t0 = std::chrono::steady_clock::now();
    bool ok = false;
    try {
      ok = work();
    } catch (const std::exception& e) {  // the test framework must not go on in the child
      std::printf("  escaped: %s\n", e.what());
      std::fflush(nullptr);
      _exit(7);
    } catch (...) {
      std::fflush(nullptr);
      _exit(7);
    }
    Bounded out;
    out.finished = ok;
    out.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    out.growth = statusBytes("VmPeak:") - before;
    ssize_t k = write(fds[1], &out, sizeof out);
    std::fflush(nullptr);
    _exit(k == sizeof out && ok ? 0 : 3);
  }
  close(fds[1]);
  if (read(fds[0], &b, sizeof b) != sizeof b) b = Bounded{};
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  b.status = status;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) b.finished = false;
  return b;
}

}  // namespace hardening
