#include "testsupport/helper_process.h"

#include <chrono>
#include <utility>

#include "testsupport/start_failure.h"

namespace testsupport {

HelperProcess::HelperProcess(platform::ProcessOptions options) {
  options.inheritStreams = false;
  process_ = StartRetrying(options);
  started_ = true;
}

HelperProcess::HelperProcess(HelperProcess&& other) noexcept
    : process_(std::move(other.process_)), started_(std::exchange(other.started_, false)) {}

HelperProcess::~HelperProcess() {
  if (!started_) return;
  try {
    process_.KillTree();
    process_.WaitForExit(std::chrono::minutes(1));
  } catch (...) {
    // A destructor on the way out of a failing test must not end the binary.
  }
}

}  // namespace testsupport
