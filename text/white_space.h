#pragma once
// White space at the ends of text, by the Unicode White_Space rule of
// IsWhiteSpace (ideographic space included).
#include <string_view>

namespace text {

std::string_view TrimWhiteSpace(std::string_view utf8);
// True for the empty text and for text of white space only.
bool IsBlank(std::string_view utf8);

}  // namespace text
