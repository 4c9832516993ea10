#pragma once
// The entry of Folioset.
#include <string>
#include <vector>

#include "folioset/entry/command_table.h"

namespace folioset::Program {

// Sets the console to UTF-8; with fewer than two arguments prints the usage
// block and gives 1; a first argument that is a command word (any letter
// case) runs that command, anything else the plain build. An error that
// reaches here prints "エラー: ", its message and the access hint, and gives 1.
int Main(const std::vector<std::string>& args);

}  // namespace folioset::Program

namespace folioset::entry {

// The error boundary of Main: the handler's exit code, or 1 after printing
// "エラー: ", the message and the access hint of any error it raised.
int WithinErrorBoundary(const CommandHandler& handler, const std::vector<std::string>& args);

}  // namespace folioset::entry
