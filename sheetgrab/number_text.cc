#include "sheetgrab/number_text.h"

#include <charconv>
#include <string>

namespace sheetgrab {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::optional<double> ReadDouble(std::string_view text) {
  // Numbers allow only the ASCII blanks around them, not every Unicode space.
  std::string_view s = text::TrimAsciiBlanks(text);
  std::string plain;
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) plain += s[i++];
  bool digits = false;
  // Group separators only in the whole part, and only after its first digit.
  for (; i < s.size() && (IsDigit(s[i]) || (s[i] == ',' && digits)); ++i) {
    if (s[i] == ',') continue;
    plain += s[i];
    digits = true;
  }
  if (i < s.size() && s[i] == '.') {
    plain += s[i++];
    for (; i < s.size() && IsDigit(s[i]); ++i) {
      plain += s[i];
      digits = true;
    }
  }
  if (!digits) return std::nullopt;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    plain += s[i++];
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) plain += s[i++];
    bool expDigits = false;
    for (; i < s.size() && IsDigit(s[i]); ++i) {
      plain += s[i];
      expDigits = true;
    }
    if (!expDigits) return std::nullopt;
  }
  if (i != s.size()) return std::nullopt;
  const char* begin = plain.data();
  if (*begin == '+') ++begin;  // from_chars takes no plus sign
  double value = 0;
  auto [end, error] = std::from_chars(begin, plain.data() + plain.size(), value);
  if (error != std::errc() || end != plain.data() + plain.size()) return std::nullopt;
  return value;
}

}  // namespace sheetgrab
