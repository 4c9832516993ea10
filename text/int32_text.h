#pragma once
// Whole numbers as people type them: ASCII blanks around the digits and one
// leading sign allowed; anything that does not fit 32 bits is no number.
#include <cstdint>
#include <optional>
#include <string_view>

namespace text {

// Only the ASCII blanks (space, tab to carriage return) at both ends go.
std::string_view TrimAsciiBlanks(std::string_view text);
std::optional<std::int32_t> ReadInt32(std::string_view text);

}  // namespace text
