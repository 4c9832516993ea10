#pragma once
// File names made from drawing and layout names.
#include <string>
#include <string_view>

namespace sheetgrab::Program {

// `name` with every character that Windows refuses in a file name (control
// characters, " < > | : * ? \ /) replaced by "_"; nothing else changes.
std::string Sanitize(std::string_view name);

}  // namespace sheetgrab::Program
