#pragma once
// One capture run of one drawing, from the command line to the exit code.
#include <string>
#include <vector>

#include "shared/wait_clock.h"

namespace sheetgrab::Program {

// One of ExitCode's values (exit_code.h). The console's time limits and the
// collection's polls and time-out run on `clock`.
int Main(const std::vector<std::string>& args, shared::WaitClock& clock = shared::WaitClock::Real());

}  // namespace sheetgrab::Program
