/*
 * Checks ReadInt32 against a table of typed inputs. The table covers trimming and sign handling,
 * both ends of the 32-bit range and one past them, and texts refused for non-ASCII digits or
 * blanks, several signs, or decimal, exponent and hexadecimal forms.
 */
#include "text/int32_text.h"

#include <gtest/gtest.h>

namespace {

TEST(Int32Text, ReadsTypedWholeNumbersAndRefusesWhatDoesNotFit) {
  const std::pair<const char*, std::optional<std::int32_t>> cases[] = {
      {"3", 3},
      {" \t+12\r\n", 12},
      {"-7", -7},
      {"007", 7},
      {"2147483647", INT32_MAX},
      {"-2147483648", INT32_MIN},
      {"2147483648", std::nullopt},   // one past the top
      {"-2147483649", std::nullopt},
      {"4294967297", std::nullopt},   // would wrap to 1
      {"99999999999999999999999", std::nullopt},
      {"", std::nullopt},
      {" ", std::nullopt},
      {"+", std::nullopt},
      {"1 2", std::nullopt},
      {"--1", std::nullopt},
      {"1.0", std::nullopt},
      {"1e2", std::nullopt},
      {"0x10", std::nullopt},
      {"\xEF\xBC\x91", std::nullopt},  // a full-width digit
      {"\xE3\x80\x80" "1", std::nullopt},  // ideographic space is not an ASCII blank
  };
  // Quoting the input in the failure message makes blank-only cases visible.
  for (const auto& [input, value] : cases) EXPECT_EQ(text::ReadInt32(input), value) << '"' << input << '"';
}

}  // namespace
