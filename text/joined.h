#pragma once
// Parts of a report line joined into one text.
#include <string>
#include <vector>

namespace text {

// The parts with the separator between them ("" for none).
std::string Joined(const std::vector<std::string>& parts, const std::string& separator);

}  // namespace text
