/*
 * Starts a process and retries refused starts with growing pauses; a missing program fails at
 * once.
 */
#include "testsupport/start_failure.h"

#include <chrono>
#include <thread>

#include "platform/error.h"

namespace testsupport {

platform::Process StartRetrying(const platform::ProcessOptions& options) {
  constexpr int kTries = 4;
  std::string last;
  for (int attempt = 1; attempt <= kTries; ++attempt) {
    try {
      return platform::Process::Start(options);
    } catch (const platform::PlatformError& e) {
      // A program that is not there will not appear by waiting.
      if (e.Kind() == platform::ErrorKind::NotFound)
        throw StartFailure("could not start " + options.program + ": " + e.what());
      last = e.what();
    }
    // Pauses 200, 400, 600, then 800 ms; the last pause also comes after the fourth failure,
    // before the throw.
    std::this_thread::sleep_for(std::chrono::milliseconds(200 * attempt));
  }
  throw StartFailure("could not start " + options.program + " (" + std::to_string(kTries) +
                     " tries): " + last);
}

}  // namespace testsupport
