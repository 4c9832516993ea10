/*
 * Reads a signed decimal 32-bit integer from typed text. Blanks are trimmed at both ends and one
 * sign is taken. Every remaining character must be an ASCII digit, accumulated in a 64-bit value
 * that is range-checked after the sign is applied.
 */
#include "text/int32_text.h"

namespace text {

namespace {

bool IsAsciiBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

std::string_view TrimAsciiBlanks(std::string_view s) {
  while (!s.empty() && IsAsciiBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsAsciiBlank(s.back())) s.remove_suffix(1);
  return s;
}

std::optional<std::int32_t> ReadInt32(std::string_view text) {
  std::string_view s = TrimAsciiBlanks(text);
  bool negative = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  // A lone sign or an all-blank text leaves nothing to read.
  if (s.empty()) return std::nullopt;
  std::int64_t value = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
    // The cap is one above INT32_MAX so that 2147483648 can still become INT32_MIN after negation;
    // it also keeps the 64-bit value from overflowing.
    if (value > std::int64_t{INT32_MAX} + 1) return std::nullopt;  // stops long runs of digits early
  }
  if (negative) value = -value;
  if (value > INT32_MAX || value < INT32_MIN) return std::nullopt;
  return std::int32_t(value);
}

}  // namespace text
