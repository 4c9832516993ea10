#pragma once
// Character properties from the Unicode 15.0 character database (tables
// generated from UnicodeData.txt by scripts/gen_unicode_tables.py).
namespace text {

bool IsUnassigned(char32_t codePoint);     // not in UnicodeData.txt at all
int DecimalDigitValue(char32_t codePoint); // 0-9 for general category Nd, else -1
char32_t SimpleUpper(char32_t codePoint);  // simple upper-case mapping, itself when none
char32_t SimpleLower(char32_t codePoint);  // simple lower-case mapping, itself when none
bool IsWhiteSpace(char32_t codePoint);     // categories Zs, Zl, Zp and U+0009-U+000D, U+0085

}  // namespace text
