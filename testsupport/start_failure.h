#pragma once
// The test machinery (a test or a stand-in) could not start a program: its own
// failure, reported as such and never as the program's result.
#include <stdexcept>
#include <string>

#include "platform/process.h"

namespace testsupport {

class StartFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Process::Start, tried again after a short pause while the system refuses
// the start; throws StartFailure with the last refusal.
platform::Process StartRetrying(const platform::ProcessOptions& options);

}  // namespace testsupport
