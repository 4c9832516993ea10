#include "text/white_space.h"

#include "text/unicode.h"
#include "text/utf.h"

namespace text {

std::string_view TrimWhiteSpace(std::string_view utf8) {
  std::size_t start = 0;
  std::size_t pos = 0;
  while (pos < utf8.size() && IsWhiteSpace(NextCodePoint(utf8, pos))) start = pos;
  // Walk forward once more, remembering where the last non-blank ended.
  std::size_t end = start;
  pos = start;
  while (pos < utf8.size()) {
    char32_t c = NextCodePoint(utf8, pos);
    if (!IsWhiteSpace(c)) end = pos;
  }
  return utf8.substr(start, end - start);
}

bool IsBlank(std::string_view utf8) { return TrimWhiteSpace(utf8).empty(); }

}  // namespace text
