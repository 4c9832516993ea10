/*
 * Answers character-property questions by binary search over sorted tables: range tables for
 * membership, pair tables for case mappings, and a list of digit zeros.
 */
#include "text/unicode.h"

#include <algorithm>
#include <iterator>

namespace text {

namespace {
#include "unicode_tables.inc"

// upper_bound finds the first range that starts after cp, so only the range just before it can
// hold cp; this needs sorted, non-overlapping ranges.
bool InRanges(const CodeRange* begin, const CodeRange* end, char32_t cp) {
  auto it = std::upper_bound(begin, end, cp, [](char32_t c, const CodeRange& r) { return c < r.first; });
  return it != begin && cp <= std::prev(it)->last;
}
char32_t Mapped(const CodeMap* begin, const CodeMap* end, char32_t cp) {
  auto it = std::lower_bound(begin, end, cp, [](const CodeMap& m, char32_t c) { return m.from < c; });
  return it != end && it->from == cp ? it->to : cp;
}
}  // namespace

bool IsUnassigned(char32_t cp) { return InRanges(std::begin(kUnassigned), std::end(kUnassigned), cp); }

bool IsWhiteSpace(char32_t cp) { return InRanges(std::begin(kWhiteSpace), std::end(kWhiteSpace), cp); }

// The nearest zero at or below cp starts a run of ten digits, so cp beyond that run gives -1.
int DecimalDigitValue(char32_t cp) {
  auto it = std::upper_bound(std::begin(kDigitZeros), std::end(kDigitZeros), cp);
  if (it == std::begin(kDigitZeros)) return -1;
  char32_t zero = *std::prev(it);
  return cp - zero < 10 ? int(cp - zero) : -1;
}

char32_t SimpleUpper(char32_t cp) { return Mapped(std::begin(kUpper), std::end(kUpper), cp); }

char32_t SimpleLower(char32_t cp) { return Mapped(std::begin(kLower), std::end(kLower), cp); }

}  // namespace text
