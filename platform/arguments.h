#pragma once
// The command line as UTF-8 strings, program name left out.
#include <string>
#include <vector>

namespace platform {

// On Windows the arguments are taken from the wide command line, so names
// outside the code page survive; elsewhere argv is already UTF-8.
std::vector<std::string> CommandLineArguments(int argc, char** argv);

}  // namespace platform
