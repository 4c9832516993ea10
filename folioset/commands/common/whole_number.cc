#include "folioset/commands/common/whole_number.h"

#include "platform/console.h"
#include "text/white_space.h"

namespace folioset::Program {

std::optional<std::int32_t> ParseWholeNumber(std::string_view text) {
  std::string_view digits = text::TrimWhiteSpace(text);
  bool negative = false;
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
    negative = digits.front() == '-';
    digits.remove_prefix(1);
  }
  if (digits.empty()) return std::nullopt;
  // The magnitude may reach 2^31 for the lowest value, so it is kept in 64 bits.
  std::int64_t magnitude = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    magnitude = magnitude * 10 + (c - '0');
    if (magnitude > std::int64_t{INT32_MAX} + 1) return std::nullopt;
  }
  std::int64_t value = negative ? -magnitude : magnitude;
  if (value > INT32_MAX) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

bool TryNum(const std::optional<std::string>& text, const std::string& label, std::int32_t min,
            std::int32_t& value) {
  std::optional<std::int32_t> parsed = text ? ParseWholeNumber(*text) : std::nullopt;
  value = parsed.value_or(0);
  if (parsed && *parsed >= min) return true;
  platform::WriteLine(label + " は " + std::to_string(min) + " 以上の整数で指定してください（指定: " +
                      text.value_or("") + "）。");
  return false;
}

}  // namespace folioset::Program
