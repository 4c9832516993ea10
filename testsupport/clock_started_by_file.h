#pragma once
// A wait clock that stands still until a file exists and then runs as another
// clock does: a limit counted on it starts only once a child process has
// made that file (a stand-in reaching its hang, say), however long a loaded
// machine takes to get it there.
#include <optional>
#include <string>
#include <utility>

#include "platform/filesystem.h"
#include "shared/wait_clock.h"

namespace testsupport {

class ClockStartedByFile final : public shared::WaitClock {
 public:
  ClockStartedByFile(shared::WaitClock& clock, std::string flag)
      : clock_(clock), flag_(std::move(flag)), frozen_(clock.Now()) {}

  Clock::time_point Now() override {
    if (!offset_ && platform::FileExists(flag_)) offset_ = clock_.Now() - frozen_;
    return offset_ ? clock_.Now() - *offset_ : frozen_;
  }
  void Sleep(Clock::duration duration) override { clock_.Sleep(duration); }

 private:
  shared::WaitClock& clock_;
  const std::string flag_;
  const Clock::time_point frozen_;
  std::optional<Clock::duration> offset_;
};

}  // namespace testsupport
