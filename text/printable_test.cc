/*
 * Checks that Printable turns each NUL, alone or repeated, into "␀" and leaves all other text
 * unchanged, even bytes that are not UTF-8.
 */
#include "text/printable.h"

#include <gtest/gtest.h>

namespace {

TEST(Printable, ShowsEachNulAndKeepsTheRest) {
  using namespace std::string_literals;
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"平面図", "平面図"},
      {"A\0B"s, "A␀B"},
      {"\0\0"s, "␀␀"},
      {"\xFF\0"s, "\xFF␀"},  // invalid bytes are kept as they are
  };
  for (const auto& [input, shown] : cases) EXPECT_EQ(text::Printable(input), shown) << shown;
}

}  // namespace
