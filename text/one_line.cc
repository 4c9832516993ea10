#include "text/one_line.h"

#include "text/utf.h"

namespace text {

namespace {

constexpr char32_t kControlPictures = 0x2400;  // U+2400 "␀" to U+241F, in the order of C0
constexpr char32_t kDeletePicture = 0x2421;
constexpr char32_t kReplacement = 0xFFFD;

// The marks, embeddings, overrides and isolates that reorder the text around
// them: "abc\u202Efdp.exe" reads as "abcexe.pdf".
bool IsBidiControl(char32_t c) {
  return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

// What stands for `c` on the console; `c` itself when it is no control.
char32_t Shown(char32_t c) {
  if (c < 0x20) return kControlPictures + c;
  if (c == 0x7F) return kDeletePicture;
  if ((c >= 0x80 && c <= 0x9F) || c == 0x2028 || c == 0x2029 || IsBidiControl(c)) return kReplacement;
  return c;
}

}  // namespace

std::string OnOneLine(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t pos = 0; pos < utf8.size();) {
    const std::size_t start = pos;
    const char32_t c = NextCodePoint(utf8, pos);
    if (char32_t shown = Shown(c); shown != c) {
      AppendUtf8(out, shown);
    } else {
      out.append(utf8.substr(start, pos - start));  // invalid bytes too, unchanged
    }
  }
  return out;
}

}  // namespace text
