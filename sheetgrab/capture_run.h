#pragma once
// One capture run of one drawing, from the command line to the exit code.
#include <string>
#include <vector>

namespace sheetgrab::Program {

// One of ExitCode's values (exit_code.h).
int Main(const std::vector<std::string>& args);

}  // namespace sheetgrab::Program
