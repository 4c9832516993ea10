#include "text/one_line.h"

#include <gtest/gtest.h>

namespace {

using namespace std::string_literals;

TEST(OnOneLine, ShowsControlCharactersAndKeepsEverythingElse) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"平面図 A-101", "平面図 A-101"},
      {"A\0B"s, "A␀B"},
      {"\0\0"s, "␀␀"},
      {"\x1B[2J\x1B[H偽の行", "␛[2J␛[H偽の行"},  // clears the screen on a terminal
      {"a\nb\rc\td\a", "a␊b␍c␉d␇"},
      {"\x1F\x7F", "␟␡"},
      {"x\xC2\x85y\xC2\x9B" "31m", "x\uFFFDy\uFFFD" "31m"},  // NEL and the 8-bit CSI
      {"\xC2\x80-\xC2\x9F", "\uFFFD-\uFFFD"},                  // both ends of C1
      {"\xC2\xA0", "\xC2\xA0"},                            // the first character after C1 stays
      {"1\u20282\u2029", "1\uFFFD2\uFFFD"},
      {"\u2027\u202F", "\u2027\u202F"},   // the neighbours of the separators and overrides stay
      // The bidirectional controls: "abc\u202Efdp.exe" would read as "abcexe.pdf".
      {"abc\u202Efdp.exe", "abc\uFFFDfdp.exe"},
      {"\u061C\u200E\u200F", "\uFFFD\uFFFD\uFFFD"},
      {"\u202A\u202B\u202C\u202D", "\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"\u2066\u2067\u2068\u2069", "\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"\u061B\u200D\u2065\u206A", "\u061B\u200D\u2065\u206A"},  // their neighbours stay
      {"\uFFFD␀", "\uFFFD␀"},             // look-alikes already in the text stay
      {"\xFF\0"s, "\xFF␀"},               // invalid bytes are kept as they are
      {"\xC2", "\xC2"},                   // so is a sequence cut short at the end
      {"\xE2\x80", "\xE2\x80"},
      {"😀~", "😀~"},
  };
  for (const auto& [input, shown] : cases) EXPECT_EQ(text::OnOneLine(input), shown) << shown;
}

}  // namespace
