#pragma once
// Readers hold a binder only for a moment; a writer that meets one waits for a
// short, bounded while before it gives up, so that a "status" beside it never
// makes it fail.
#include "shared/wait_clock.h"

namespace folioset {

class SharingPatience {
 public:
  SharingPatience();
  // After a sharing violation: pauses briefly and answers true while the
  // patience lasts, false once it is used up (the caller then fails).
  bool Again();

  // Tests: the clock that patience runs on from now on; none: the real one.
  // Not for use while another thread waits.
  static void UseClock(shared::WaitClock* clock);

 private:
  shared::WaitClock& clock_;
  shared::WaitClock::Clock::time_point deadline_;
};

}  // namespace folioset
