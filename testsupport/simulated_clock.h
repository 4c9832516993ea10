#pragma once
// A wait clock that stands still until something sleeps on it: a sleep moves
// it on by exactly the time asked for and returns at once.
#include "shared/wait_clock.h"

namespace testsupport {

class SimulatedClock final : public shared::WaitClock {
 public:
  Clock::time_point Now() override { return now_; }
  void Sleep(Clock::duration duration) override { now_ += duration; }

  // The simulated time since the clock was made.
  Clock::duration Elapsed() const { return now_ - Clock::time_point(); }

 private:
  Clock::time_point now_{};
};

}  // namespace testsupport
