#pragma once
// The clock and the sleep behind a wait with a deadline. Waits take one so
// that tests can run them in simulated time.
#include <chrono>

namespace shared {

class WaitClock {
 public:
  using Clock = std::chrono::steady_clock;

  virtual ~WaitClock() = default;
  virtual Clock::time_point Now() = 0;
  virtual void Sleep(Clock::duration duration) = 0;

  // The steady clock and a sleep of the calling thread; safe from any thread.
  static WaitClock& Real();
};

}  // namespace shared
