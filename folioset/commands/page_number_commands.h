#pragma once
// The handlers of "pagenum" and "pgnalign" (args[0] the command word, args[1]
// the binder); each returns the command's exit code.
#include <string>
#include <vector>

namespace folioset::Program {

int PageNum(const std::vector<std::string>& args);
int PgnAlign(const std::vector<std::string>& args);

}  // namespace folioset::Program
