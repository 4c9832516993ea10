#pragma once
// Text from a file that is shown inside one console line.
#include <string>

namespace text {

// Control characters (C0, DEL, C1) and the line and paragraph separators
// become U+FFFD, so the text can neither break the line nor steer the console.
std::string OnOneLine(const std::string& utf8);

}  // namespace text
