#pragma once
// The check of a whole-number option: a 32-bit signed integer with an
// optional "+" or "-" and white space around it, at least a minimum.
#include <cstdint>
#include <optional>
#include <string>

namespace folioset::Program {

// Reads `text` into `value` and accepts it when it is `min` or more; otherwise
// prints label + " は " + min + " 以上の整数で指定してください（指定: " + text +
// "）。" and returns false (`value` 0 when there is no text).
bool TryNum(const std::optional<std::string>& text, const std::string& label, std::int32_t min,
            std::int32_t& value);

}  // namespace folioset::Program
