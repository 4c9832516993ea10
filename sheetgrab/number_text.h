#pragma once
// Numbers as the console writes them, read the way the user's number format
// reads them: blanks around and a sign allowed; a decimal point, an exponent
// and group separators (",") for floating point.
#include <cstdint>
#include <optional>
#include <string_view>

namespace sheetgrab {

std::optional<std::int32_t> ReadInt32(std::string_view text);
std::optional<double> ReadDouble(std::string_view text);

}  // namespace sheetgrab
