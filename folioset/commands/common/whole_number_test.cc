#include "folioset/commands/common/whole_number.h"

#include <gtest/gtest.h>

#include "platform/console.h"

namespace folioset {
namespace {

// The number itself is read by text::ParseInt32 and tested there; what the
// command line adds is the white space trimmed around it, never inside it.
TEST(WholeNumber, TrimsWhiteSpaceAroundTheNumberOnly) {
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
  for (const Case& c : cases) EXPECT_EQ(Program::ParseWholeNumber(c.text), c.value) << c.text;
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
