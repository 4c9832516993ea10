/*
 * Provides the real-time WaitClock, with the steady clock for Now and a sleep of the calling
 * thread, shared through one instance.
 */
#include "shared/wait_clock.h"

#include <thread>

namespace shared {

namespace {

class RealClock final : public WaitClock {
 public:
  Clock::time_point Now() override { return Clock::now(); }
  void Sleep(Clock::duration duration) override { std::this_thread::sleep_for(duration); }
};

}  // namespace

WaitClock& WaitClock::Real() {
  // A function-local static is built once, even on a first use from several threads at the same
  // time, and every caller gets the same object.
  static RealClock clock;
  return clock;
}

}  // namespace shared
