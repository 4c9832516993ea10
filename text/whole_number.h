#pragma once
// A 32-bit signed whole number written out in full: an optional "+" or "-"
// and decimal digits, nothing else. Callers trim the text their own way first.
#include <cstdint>
#include <optional>
#include <string_view>

namespace text {

// Nothing for any other text and for numbers beyond 32 bits.
std::optional<std::int32_t> ParseInt32(std::string_view text);

// The same with white space around the number, as people type it.
std::optional<std::int32_t> ParseWholeNumber(std::string_view text);

}  // namespace text
