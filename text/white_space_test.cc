#include "text/white_space.h"

#include <gtest/gtest.h>

namespace {

TEST(WhiteSpace, TrimsUnicodeWhiteSpaceAtBothEndsOnly) {
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},
      {"   ", ""},
      {"abc", "abc"},
      {" \t a b \r\n", "a b"},
      {"\xE3\x80\x80" "図面\xE3\x80\x80", "図面"},     // ideographic space
      {"\xC2\xA0x\xC2\x85", "x"},                      // no-break space, next line
      {"\xEF\xBB\xBFx", "\xEF\xBB\xBFx"},             // a byte-order mark is not white space
      {"\xFF x \xFF", "\xFF x \xFF"},                 // invalid bytes are kept as they are
  };
  for (const auto& [input, trimmed] : cases) EXPECT_EQ(text::TrimWhiteSpace(input), trimmed) << input;
  EXPECT_TRUE(text::IsBlank(" \xE3\x80\x80\t"));
  EXPECT_FALSE(text::IsBlank(" . "));
}

}  // namespace
