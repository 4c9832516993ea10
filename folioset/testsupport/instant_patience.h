#pragma once
// Test-only: while it lives, a writer's patience with a binder that something
// holds passes in simulated time, so a test of the refusal does not wait.
#include "folioset/core/sharing_patience.h"
#include "testsupport/simulated_clock.h"

namespace folioset::fixture {

class InstantPatience {
 public:
  InstantPatience() { SharingPatience::UseClock(&clock_); }
  ~InstantPatience() { SharingPatience::UseClock(nullptr); }
  InstantPatience(const InstantPatience&) = delete;
  InstantPatience& operator=(const InstantPatience&) = delete;

 private:
  ::testsupport::SimulatedClock clock_;
};

}  // namespace folioset::fixture
