/*
 * Reads a signed decimal number into 32 bits: ParseInt32 takes one optional sign and then digits
 * only, and ParseWholeNumber trims white space at both ends before handing over.
 */
#include "text/whole_number.h"

#include "text/white_space.h"

namespace text {

std::optional<std::int32_t> ParseInt32(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  // The magnitude may reach 2^31 for the lowest value, so it is kept in 64 bits.
  std::int64_t magnitude = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    magnitude = magnitude * 10 + (c - '0');
    // Checking after each digit keeps twenty digits from overflowing 64 bits, while still letting
    // 2147483648 through for "-2147483648".
    if (magnitude > std::int64_t{INT32_MAX} + 1) return std::nullopt;
  }
  std::int64_t value = negative ? -magnitude : magnitude;
  // Only positive 2147483648 is out of range here.
  if (value > INT32_MAX) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

std::optional<std::int32_t> ParseWholeNumber(std::string_view text) { return ParseInt32(TrimWhiteSpace(text)); }

}  // namespace text
