// Time for tests that wait on another process or on the X server: one
// monotonic millisecond clock and one bounded wait.
#ifndef PV5_TEST_CLOCK_H
#define PV5_TEST_CLOCK_H

#include <stdint.h>
#include <time.h>

#include <functional>

// Generous: a wait only bounds something that does happen.
constexpr int kWaitMs = 30000;

inline int64_t now_ms() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

inline void sleep_ms(int ms) {
  timespec ts{ms / 1000, long(ms % 1000) * 1000000L};
  nanosleep(&ts, nullptr);
}

// Asks cond every 5 ms until it holds or timeout_ms have passed; its last
// answer.
inline bool wait_until(const std::function<bool()> &cond, int timeout_ms = kWaitMs) {
  for (int64_t end = now_ms() + timeout_ms; now_ms() < end; sleep_ms(5))
    if (cond()) return true;
  return cond();
}

#endif
