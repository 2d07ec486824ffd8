#pragma once
// A tiny benchmark harness: each benchmark measures our code and a reference
// in the same run and reports the ratio (lower is better) against a goal.
#include <chrono>
#include <functional>
#include <string>

namespace bench {

struct Result {
  std::string name, unit;
  double ours = 0, reference = 0, ratio = 0, goal = 0;
};

// Registers a benchmark; it calls report() once or more.
struct Register {
  Register(const char* name, std::function<void()> fn);
};

// For time units (lower is better): ratio = ours / reference. A goal of 0
// marks a row that only reports (written as "goal": null).
void reportTime(const std::string& name, const std::string& unit, double ours, double reference, double goal);
// For rates (higher is better): ratio = reference / ours.
void reportRate(const std::string& name, const std::string& unit, double ours, double reference, double goal);
// A figure without a reference (ratio 0, no goal).
void reportFigure(const std::string& name, const std::string& unit, double ours);

// Best-of-n wall time of fn in seconds, after one warm-up call.
double seconds(const std::function<void()>& fn, int repeats = 5);

// Wall time of one call of fn in seconds.
inline double elapsed(const std::function<void()>& fn) {
  auto t0 = std::chrono::steady_clock::now();
  fn();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace bench
