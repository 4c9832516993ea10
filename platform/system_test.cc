/*
 * Checks the process and machine facts: GUID shape and uniqueness over 100 draws, a positive
 * process id, non-empty names with no domain part, environment round trips, and the plausibility
 * of the clock and the local offset.
 */
#include "platform/system.h"

#include <gtest/gtest.h>

#include <set>

namespace platform {
namespace {

TEST(System, NewGuidIs32LowerCaseHexDigitsAndFresh) {
  std::set<std::string> seen;
  for (int i = 0; i < 100; ++i) {
    std::string guid = NewGuid();
    ASSERT_EQ(guid.size(), 32u) << guid;
    EXPECT_EQ(guid.find_first_not_of("0123456789abcdef"), std::string::npos) << guid;
    EXPECT_TRUE(seen.insert(guid).second) << guid;
  }
}

TEST(System, ProcessAndMachineFacts) {
  EXPECT_GT(ProcessId(), 0);
  EXPECT_FALSE(MachineName().empty());
  std::string user = UserName();
  EXPECT_FALSE(user.empty());
  EXPECT_EQ(user.find('\\'), std::string::npos) << user;
}

TEST(System, EnvironmentRoundTrip) {
  const std::string name = "QM_PLATFORM_TEST_VARIABLE";
  // Relies on the variable being absent when the test starts.
  EXPECT_EQ(GetEnv(name), std::nullopt);
  SetEnv(name, "図面 = a;b");
  EXPECT_EQ(GetEnv(name), "図面 = a;b");
  SetEnv(name, std::string(1000, 'x'));  // longer than a first guess of buffer
  EXPECT_EQ(GetEnv(name), std::string(1000, 'x'));
  // An empty value must read back as set but empty, not as std::nullopt.
  SetEnv(name, "");
  EXPECT_EQ(GetEnv(name), "");
}

TEST(System, UtcNowIsAPlausibleInstant) {
  text::Ticks now = UtcNow();
  text::Ticks year2020 = text::FromCivil({2020, 1, 1});
  EXPECT_GT(now, year2020);
  EXPECT_LT(now, text::FromCivil({2200, 1, 1}));
  // The local time differs from UTC by whole quarter hours, within a day.
  text::Ticks offset = ToLocalTime(now) - now;
  // Whole quarter hours cover offsets such as +5:45, which is 345 minutes, or 23 quarters.
  EXPECT_EQ(offset % (15 * 60 * text::kTicksPerSecond), 0);
  EXPECT_LT(offset < 0 ? -offset : offset, text::kTicksPerDay);
}

}  // namespace
}  // namespace platform
