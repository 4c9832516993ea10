#pragma once
// Whole numbers typed on the command line: a 32-bit signed integer with an
// optional "+" or "-" and white space around it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace folioset::Program {

// Nothing for text that is not such a number or does not fit 32 bits.
std::optional<std::int32_t> ParseWholeNumber(std::string_view text);

// Reads `text` into `value` and accepts it when it is `min` or more; otherwise
// prints label + " は " + min + " 以上の整数で指定してください（指定: " + text +
// "）。" and returns false (`value` 0 when there is no text).
bool TryNum(const std::optional<std::string>& text, const std::string& label, std::int32_t min,
            std::int32_t& value);

}  // namespace folioset::Program
