#include "text/whole_number.h"

#include <gtest/gtest.h>

namespace {

TEST(ParseInt32, ReadsASignAndDigitsWithinThirtyTwoBits) {
  struct Case {
    const char* text;
    std::optional<std::int32_t> value;
  } cases[] = {
      {"7", 7},
      {"+3", 3},
      {"-4", -4},
      {"007", 7},
      {"-0", 0},
      {"2147483647", INT32_MAX},
      {"-2147483648", INT32_MIN},
      {"2147483648", std::nullopt},
      {"-2147483649", std::nullopt},
      {"4294967298", std::nullopt},  // never wrapped to a small number
      {"99999999999999999999", std::nullopt},
      {"", std::nullopt},
      {"+", std::nullopt},
      {"--1", std::nullopt},
      {" 1", std::nullopt},  // trimming is the caller's
      {"1 ", std::nullopt},
      {"1.0", std::nullopt},
      {"1e2", std::nullopt},
      {"0x10", std::nullopt},
      {"1,000", std::nullopt},
      {"１", std::nullopt},  // full-width digit
  };
  for (const Case& c : cases) EXPECT_EQ(text::ParseInt32(c.text), c.value) << c.text;
}

// What ParseWholeNumber adds over ParseInt32 is the white space trimmed around
// the number, never inside it.
TEST(ParseWholeNumber, TrimsWhiteSpaceAroundTheNumberOnly) {
  struct Case {
    const char* text;
    std::optional<std::int32_t> value;
  } cases[] = {
      {" 12\t", 12},
      {"\xE3\x80\x80" "5", 5},  // an ideographic space before it
      {" -4 ", -4},
      {" ", std::nullopt},
      {"1 2", std::nullopt},
      {"+ 3", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(text::ParseWholeNumber(c.text), c.value) << c.text;
}

}  // namespace
