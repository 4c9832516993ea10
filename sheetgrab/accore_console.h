#pragma once
// One run of the CAD core console with a drawing and a script.
#include <chrono>
#include <cstdint>
#include <string>

#include "shared/wait_clock.h"
#include "sheetgrab/accore_run.h"
#include "sheetgrab/config.h"

namespace sheetgrab::Program {

// Runs cfg.AccoreConsole with "/i", `dwg`, "/s", `script` and collects its
// standard output. A console still running after `timeoutSec` on `clock` is
// killed with every process it started. Throws platform::PlatformError when
// the console cannot be started.
AccoreRun RunAccore(const Config& cfg, const std::string& dwg, const std::string& script, std::int32_t timeoutSec,
                    shared::WaitClock& clock = shared::WaitClock::Real());

// A limit in seconds as the wait the console gets: none for zero and below,
// at most what 32-bit milliseconds count.
std::chrono::milliseconds AccoreLimit(std::int32_t timeoutSec);

// How long the output may take to end once the console is gone: a process it
// left behind may hold the stream open for ever.
inline constexpr std::chrono::milliseconds kOutputEndLimit{5000};

}  // namespace sheetgrab::Program
