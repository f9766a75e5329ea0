#pragma once
// What the benchmarks share: the clock, milliseconds since a start, the median of runs, and
// (on Windows) running the messages a shown window has queued, so that a window counts as
// shown once it is painted.
#include <algorithm>
#include <chrono>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

namespace quillora::bench {

using TBenchClock = std::chrono::steady_clock;

inline double MillisecondsSince(TBenchClock::time_point start) {
  return std::chrono::duration<double, std::milli>(TBenchClock::now() - start).count();
}

inline double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

#ifdef _WIN32
inline void PumpMessages() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}
#endif

}  // namespace quillora::bench
