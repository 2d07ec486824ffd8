#pragma once
// Wall-clock time for the program. A host may replace the source (the
// scripted host runs a virtual clock); everything time-based reads it here.
#include <cstdint>
#include <ctime>
#include <functional>

namespace tarn {

struct ClockSource {
  std::function<int64_t()> nowMs;        // milliseconds since the epoch
  std::function<std::tm()> localTime;    // the local calendar time now
};

extern ClockSource clockSource;
int64_t nowMs();
std::tm localNow();
// The local calendar time of a moment.
std::tm localTimeOf(std::time_t t);
void resetClock();  // back to the system clock

}  // namespace tarn
