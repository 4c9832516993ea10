#pragma once
// Names and paths read from files, made fit for a console line.
#include <string>
#include <string_view>

namespace text {

// The text with each NUL, which names no file and would cut the line short on
// some consoles, shown as "␀"; everything else as it is.
std::string Printable(std::string_view text);

}  // namespace text
