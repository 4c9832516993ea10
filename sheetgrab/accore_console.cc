#include "sheetgrab/accore_console.h"

#include <algorithm>
#include <memory>
#include <mutex>

#include "platform/error.h"
#include "platform/process.h"

namespace sheetgrab::Program {

namespace {

// Shared with the reader thread, which may outlive the run when a process
// left behind keeps the stream open.
struct OutputBuffer {
  std::mutex mutex;
  std::string text;
};

// The console is waited for in short real waits, each ending at once when it
// exits, so that the limit holds on a clock that runs faster than real time.
constexpr std::chrono::milliseconds kExitWaitSlice{250};

bool ExitsWithin(platform::Process& console, std::chrono::milliseconds limit, shared::WaitClock& clock) {
  const shared::WaitClock::Clock::time_point deadline = clock.Now() + limit;
  for (;;) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - clock.Now());
    if (console.WaitForExit(std::min(left, kExitWaitSlice))) return true;
    if (clock.Now() >= deadline) return false;
  }
}

}  // namespace

std::chrono::milliseconds AccoreLimit(std::int32_t timeoutSec) {
  std::int64_t ms = std::clamp<std::int64_t>(SecondsToMs(timeoutSec).count(), 0, INT32_MAX);
  return std::chrono::milliseconds(ms);
}

AccoreRun RunAccore(const Config& cfg, const std::string& dwg, const std::string& script, std::int32_t timeoutSec,
                    shared::WaitClock& clock) {
  platform::ProcessOptions options;
  options.program = cfg.AccoreConsole.value_or("");
  options.arguments = {"/i", dwg, "/s", script};
  options.captureStdout = true;
  platform::Process console = platform::Process::Start(options);

  auto buffer = std::make_shared<OutputBuffer>();
  console.ReadUtf16Lines([buffer](std::string line) {
    std::lock_guard<std::mutex> lock(buffer->mutex);
    buffer->text += line;
    buffer->text += "\r\n";
  });

  AccoreRun run;
  run.ExitedInTime = ExitsWithin(console, AccoreLimit(timeoutSec), clock);
  if (!run.ExitedInTime) {
    try {
      console.KillTree();
    } catch (const platform::PlatformError&) {
      // A console that cannot be killed is waited for all the same.
    }
  }
  try {
    console.WaitForExit();
  } catch (const platform::PlatformError&) {
  }
  try {
    console.WaitForOutputEnd(kOutputEndLimit);
  } catch (const platform::PlatformError&) {
  }
  std::lock_guard<std::mutex> lock(buffer->mutex);
  run.Output = buffer->text;
  return run;
}

}  // namespace sheetgrab::Program
