#pragma once
// Text read from a file (a name, a path, a tag's value), made safe to print.
#include <string>
#include <string_view>

namespace text {

// The text with each control character made visible, so that it can neither
// break the console line nor steer the console: C0 and DEL as their control
// pictures ("␀", "␛", "␊", "␡"); C1, the line and paragraph separators and the
// bidirectional controls (which can make a name read as another) as U+FFFD.
// Every other character, and every byte that is not valid UTF-8, is kept as
// it is.
std::string OnOneLine(std::string_view utf8);

}  // namespace text
