/*
 * Reads 32-bit integers and doubles from console text. Both trim only ASCII blanks first; the
 * integer goes to text::ParseInt32, while ReadDouble walks sign, whole part, fraction and exponent
 * in that order, copies the accepted characters without group commas into a plain string, and lets
 * std::from_chars convert it, rejecting any text left over.
 */
#include "sheetgrab/number_text.h"

#include <charconv>
#include <string>

#include "text/whole_number.h"

namespace sheetgrab {

namespace {

// Numbers allow only these blanks around them, not every Unicode space.
bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace

std::optional<std::int32_t> ReadInt32(std::string_view text) { return text::ParseInt32(Trim(text)); }

std::optional<double> ReadDouble(std::string_view text) {
  std::string_view s = Trim(text);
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
  // At least one digit is needed in the whole or the fractional part: "." and "+" fail, while ".5"
  // and "5." pass.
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
