/*
 * Compares text without regard to case by working on UTF-16 units, after mapping each unit through
 * a simple case map. Every public function converts with MappedUnits and then either compares the
 * result or re-encodes it.
 */
#include "text/compare.h"

#include <algorithm>

#include "text/unicode.h"
#include "text/utf.h"

namespace text {

namespace {

template <char32_t (*Map)(char32_t)>
char16_t MappedUnit(char16_t unit) {
  if (unit >= 0xD800 && unit <= 0xDFFF) return unit;  // halves of a pair stay as they are
  char32_t mapped = Map(unit);
  // A mapping that would leave the basic plane keeps the original unit, so one unit always stays
  // one unit.
  return mapped <= 0xFFFF ? char16_t(mapped) : unit;
}

template <char32_t (*Map)(char32_t)>
std::u16string MappedUnits(std::string_view utf8) {
  std::u16string units = Utf8ToUtf16(utf8);
  std::transform(units.begin(), units.end(), units.begin(), MappedUnit<Map>);
  return units;
}

std::u16string UpperUnits(std::string_view utf8) { return MappedUnits<SimpleUpper>(utf8); }

}  // namespace

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  // Texts that are equal byte for byte skip both conversions.
  if (a == b) return true;
  return UpperUnits(a) == UpperUnits(b);
}

int CompareIgnoreCase(std::string_view a, std::string_view b) {
  std::u16string ua = UpperUnits(a), ub = UpperUnits(b);
  int c = ua.compare(ub);
  // Folds the string comparison result to -1, 0 or 1.
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

std::string ToUpperOrdinal(std::string_view s) { return Utf16ToUtf8(UpperUnits(s)); }

CaseKey CaseKeyOf(std::string_view s) { return UpperUnits(s); }

std::string ToLowerOrdinal(std::string_view s) { return Utf16ToUtf8(MappedUnits<SimpleLower>(s)); }

}  // namespace text
