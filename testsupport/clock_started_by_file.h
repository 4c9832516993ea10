#pragma once
// A wait clock that stands still until a file exists and then runs as another
// clock does: a limit counted on it starts only once a child process has
// made that file (a stand-in reaching its hang, say), however long a loaded
// machine takes to get it there. A file that never comes (a child whose start
// was refused, a fault in the code under test) starts it all the same once
// `cap` of real time has passed, so that every limit counted on it still
// passes and the test fails inside its own limits.
#include <chrono>
#include <optional>
#include <string>
#include <utility>

#include "platform/filesystem.h"
#include "shared/wait_clock.h"

namespace testsupport {

class ClockStartedByFile final : public shared::WaitClock {
 public:
  // Far beyond what a loaded Wine takes to start a stand-in and let it write.
  static constexpr std::chrono::seconds kCap{60};

  ClockStartedByFile(shared::WaitClock& clock, std::string flag, Clock::duration cap = kCap)
      : clock_(clock), flag_(std::move(flag)), frozen_(clock.Now()), latest_(Clock::now() + cap) {}

  Clock::time_point Now() override {
    if (!offset_ && (platform::FileExists(flag_) || Clock::now() >= latest_)) offset_ = clock_.Now() - frozen_;
    return offset_ ? clock_.Now() - *offset_ : frozen_;
  }
  void Sleep(Clock::duration duration) override { clock_.Sleep(duration); }

 private:
  shared::WaitClock& clock_;
  const std::string flag_;
  const Clock::time_point frozen_;
  const Clock::time_point latest_;  // on the steady clock, whatever `clock_` counts
  std::optional<Clock::duration> offset_;
};

}  // namespace testsupport
