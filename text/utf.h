#pragma once
// UTF-8 <-> UTF-16. Invalid input becomes U+FFFD, never an error.
#include <string>
#include <string_view>

namespace text {

std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);
void AppendUtf8(std::string& out, char32_t codePoint);

// Decodes one code point at `pos` and advances it; U+FFFD for a bad sequence.
char32_t NextCodePoint(std::string_view utf8, std::size_t& pos);

#ifdef _WIN32
inline std::wstring Widen(std::string_view utf8) {
  std::u16string s = Utf8ToUtf16(utf8);
  return std::wstring(s.begin(), s.end());
}
inline std::string Narrow(std::wstring_view wide) {
  return Utf16ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(wide.data()), wide.size()));
}
#endif

}  // namespace text
