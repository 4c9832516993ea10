#pragma once
// The usage block that Folioset prints when it is given too little to do.
#include <string>
#include <vector>

namespace folioset::entry {

// One entry per console line, spaces and quotation marks as printed.
const std::vector<std::string>& UsageLines();
void PrintUsage();

}  // namespace folioset::entry
