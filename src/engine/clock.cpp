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
