#pragma once
// Ordinal comparison without regard to case, as Windows compares names: per
// UTF-16 code unit after simple upper-casing (full-width letters included,
// surrogates compared as they are).
#include <string>
#include <string_view>

namespace text {

bool EqualsIgnoreCase(std::string_view a, std::string_view b);
int CompareIgnoreCase(std::string_view a, std::string_view b);  // <0, 0, >0
std::string ToUpperOrdinal(std::string_view s);
std::string ToLowerOrdinal(std::string_view s);  // the same per-unit rule, lower-casing

struct LessIgnoreCase {
  bool operator()(std::string_view a, std::string_view b) const { return CompareIgnoreCase(a, b) < 0; }
};

// What the comparisons above compare `s` by, for a text that is looked up
// many times: keys compare with == and < exactly as their texts compare
// ignoring case, so each text is converted once instead of on every lookup.
using CaseKey = std::u16string;
CaseKey CaseKeyOf(std::string_view s);

}  // namespace text
