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
// Nanoseconds since the epoch, never the same twice in a run: the system
// clock's, or a replaced source's milliseconds with a count below them.
// UI thread only.
int64_t nowNs();
std::tm localNow();
// The local calendar time of a moment.
std::tm localTimeOf(std::time_t t);
void resetClock();  // back to the system clock

}  // namespace tarn
