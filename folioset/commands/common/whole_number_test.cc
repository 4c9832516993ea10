/*
 * Checks TryNum's accept and refuse paths: padded text is accepted; a value below the minimum,
 * text that is no number and absent text are refused, each refusal printing one line with its
 * label.
 */
#include "folioset/commands/common/whole_number.h"

#include <gtest/gtest.h>

#include "platform/console.h"

namespace folioset {
namespace {

TEST(WholeNumber, TryNumChecksTheMinimumAndNamesTheOption) {
  platform::ConsoleCapture console;
  std::int32_t value = -1;
  EXPECT_TRUE(Program::TryNum(std::string(" 3 "), "開始頁 (--start-page)", 1, value));
  EXPECT_EQ(value, 3);
  EXPECT_FALSE(Program::TryNum(std::string("0"), "開始頁 (--start-page)", 1, value));
  EXPECT_FALSE(Program::TryNum(std::string("abc"), "文字の大きさ (--size)", 1, value));
  // "abc" does not parse, so value falls back to 0.
  EXPECT_EQ(value, 0);
  // Absent text shows as nothing after 指定:.
  EXPECT_FALSE(Program::TryNum(std::nullopt, "開始番号 (--start-num)", 1, value));
  EXPECT_EQ(console.Text(),
            "開始頁 (--start-page) は 1 以上の整数で指定してください（指定: 0）。\n"
            "文字の大きさ (--size) は 1 以上の整数で指定してください（指定: abc）。\n"
            "開始番号 (--start-num) は 1 以上の整数で指定してください（指定: ）。\n");
}

}  // namespace
}  // namespace folioset
