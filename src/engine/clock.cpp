#include "engine/clock.h"

#include <chrono>

namespace tarn {

ClockSource clockSource;

void resetClock() { clockSource = ClockSource{}; }

int64_t nowMs() {
  if (clockSource.nowMs) return clockSource.nowMs();
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

int64_t nowNs() {
  static int64_t last = 0;
  int64_t ns;
  if (clockSource.nowMs) {
    ns = clockSource.nowMs() * 1000000;
  } else {
    using namespace std::chrono;
    ns = duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count();
  }
  // Within the same millisecond as the last call, one past it; a clock set
  // back further is followed.
  last = ns <= last && last - ns < 1000000 ? last + 1 : ns;
  return last;
}

std::tm localTimeOf(std::time_t t) {
  std::tm tm{};
#ifdef _WIN32
  localtime_s(&tm, &t);
#else
  localtime_r(&t, &tm);
#endif
  return tm;
}

std::tm localNow() {
  if (clockSource.localTime) return clockSource.localTime();
  return localTimeOf(std::time(nullptr));
}

}  // namespace tarn
