#include "folioset/commands/common/whole_number.h"

#include <gtest/gtest.h>

#include "platform/console.h"
#include "text/whole_number.h"

namespace folioset {
namespace {

TEST(WholeNumber, ParsesSignsAndWhiteSpaceWithinThirtyTwoBits) {
  struct Case {
    const char* text;
    std::optional<std::int32_t> value;
  } cases[] = {
      {"7", 7},
      {" 12\t", 12},
      {"+3", 3},
      {"-4", -4},
      {"007", 7},
      {"\xE3\x80\x80" "5", 5},  // an ideographic space before it
      {"2147483647", INT32_MAX},
      {"-2147483648", INT32_MIN},
      {"2147483648", std::nullopt},
      {"-2147483649", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {"", std::nullopt},
      {" ", std::nullopt},
      {"+", std::nullopt},
      {"1 2", std::nullopt},
      {"1.0", std::nullopt},
      {"0x10", std::nullopt},
      {"--1", std::nullopt},
      {"１", std::nullopt},  // full-width digit
  };
  for (const Case& c : cases) EXPECT_EQ(text::ParseWholeNumber(c.text), c.value) << c.text;
}

TEST(WholeNumber, TryNumChecksTheMinimumAndNamesTheOption) {
  platform::ConsoleCapture console;
  std::int32_t value = -1;
  EXPECT_TRUE(Program::TryNum(std::string(" 3 "), "開始頁 (--start-page)", 1, value));
  EXPECT_EQ(value, 3);
  EXPECT_FALSE(Program::TryNum(std::string("0"), "開始頁 (--start-page)", 1, value));
  EXPECT_FALSE(Program::TryNum(std::string("abc"), "文字の大きさ (--size)", 1, value));
  EXPECT_EQ(value, 0);
  EXPECT_FALSE(Program::TryNum(std::nullopt, "開始番号 (--start-num)", 1, value));
  EXPECT_EQ(console.Text(),
            "開始頁 (--start-page) は 1 以上の整数で指定してください（指定: 0）。\n"
            "文字の大きさ (--size) は 1 以上の整数で指定してください（指定: abc）。\n"
            "開始番号 (--start-num) は 1 以上の整数で指定してください（指定: ）。\n");
}

}  // namespace
}  // namespace folioset
