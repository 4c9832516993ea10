#pragma once
// A wait clock that runs a whole number of times faster than the steady clock,
// for waits that race real processes: a simulated clock would let a deadline
// pass before a child has had any real time at all, while this one only
// shortens the waits in proportion.
#include <thread>

#include "shared/wait_clock.h"

namespace testsupport {

class ScaledClock final : public shared::WaitClock {
 public:
  explicit ScaledClock(int factor) : factor_(factor) {}

  Clock::time_point Now() override { return start_ + (Clock::now() - start_) * factor_; }
  void Sleep(Clock::duration duration) override { std::this_thread::sleep_for(duration / factor_); }

  // `seconds` of real time as this clock counts them.
  int Seconds(int seconds) const { return seconds * factor_; }

 private:
  const int factor_;
  const Clock::time_point start_ = Clock::now();
};

}  // namespace testsupport
