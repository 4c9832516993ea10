/*
 * Checks how a job's documents are ordered by their DocuWorks suffix numbers: which names form one
 * series, how numbers compare, and when a warning replaces the ordering. Every case also checks
 * the console, so both a silent success and the exact warning text are part of the expectation.
 */
#include "sheetgrab/suffix_order.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/console.h"
#include "platform/path.h"

namespace sheetgrab {
namespace {

// Each expected warning ends in a line feed, as WriteLine prints it.
constexpr const char* kNotSeries = "警告: 出力ファイル名が連番の形式ではないため、更新時刻順で対応付けます。\n";
constexpr const char* kDuplicate = "警告: 連番が重複しています。更新時刻順で対応付けます。\n";

std::vector<CapturedFile> Arrivals(const std::vector<std::string>& names) {
  std::vector<CapturedFile> files;
  for (const std::string& name : names) {
    // The second field rises and the third falls with arrival, so an order by either would differ
    // from the suffix order the cases expect.
    files.push_back(CapturedFile{platform::CombinePath("out", name + ".xdw"), static_cast<int>(files.size()),
                                 1000 - static_cast<text::Ticks>(files.size())});
  }
  return files;
}

std::vector<std::string> Names(const std::vector<CapturedFile>& files) {
  std::vector<std::string> names;
  // StemOf drops the folder and ".xdw", leaving the names as the cases wrote them.
  for (const CapturedFile& file : files) names.push_back(platform::StemOf(file.Path));
  return names;
}

TEST(OrderByDocuWorksSuffix, OrdersOneSeriesByNumber) {
  struct Case {
    std::vector<std::string> arrived, ordered;
  } cases[] = {
      {{"Plan-3", "Plan-10", "Plan-2"}, {"Plan-2", "Plan-3", "Plan-10"}},  // numbers, not text
      {{"Plan-3", "Plan", "Plan-2"}, {"Plan", "Plan-2", "Plan-3"}},        // no suffix is number 1
      {{"Plan-2", "plan-3"}, {"Plan-2", "plan-3"}},                        // series compared ignoring case
      {{"A-1-05", "A-1-2"}, {"A-1-2", "A-1-05"}},                          // last hyphen; -05 is 5
      {{"P-7", "P-40", "P-100"}, {"P-7", "P-40", "P-100"}},                // gaps allowed
      // Full-width and other decimal digits read by value.
      {{"Plan-１２", "Plan-３", "Plan-٤"}, {"Plan-３", "Plan-٤", "Plan-１２"}},
      // Beyond 32 bits still orders exactly.
      {{"S-99999999999999999999", "S-4294967296", "S-2147483648"},
       {"S-2147483648", "S-4294967296", "S-99999999999999999999"}},
  };
  for (const Case& c : cases) {
    platform::ConsoleCapture console;
    auto ordered = Program::OrderByDocuWorksSuffix(Arrivals(c.arrived));
    ASSERT_TRUE(ordered.has_value()) << c.arrived.front();
    EXPECT_EQ(Names(*ordered), c.ordered);
    // A successful ordering prints nothing.
    EXPECT_EQ(console.Text(), "");
  }
}

TEST(OrderByDocuWorksSuffix, GivesNothingWhenTheNamesAreNotOneSeries) {
  struct Case {
    std::vector<std::string> arrived;
    const char* warning;
  } cases[] = {
      {{"Plan-A", "Plan-2"}, kNotSeries},          // series Plan-A and Plan
      {{"Plan-2", "Section-3"}, kNotSeries},
      {{"Plan-2", "Plan-2a"}, kNotSeries},
      {{"Plan-", "Plan-2"}, kNotSeries},           // "-" without digits is part of the name
      {{"-3", "-4"}, kNotSeries},                   // nothing before the hyphen: whole names differ
      {{"Plan\u2013" "2", "Plan-3"}, kNotSeries},   // only the ASCII hyphen numbers
      {{"Plan", "Plan-1"}, kDuplicate},
      {{"Plan-02", "Plan-2", "Plan-3"}, kDuplicate},
      {{"Plan-２", "Plan-2"}, kDuplicate},
      {{"Plan-0", "Plan-00"}, kDuplicate},
  };
  for (const Case& c : cases) {
    platform::ConsoleCapture console;
    EXPECT_EQ(Program::OrderByDocuWorksSuffix(Arrivals(c.arrived)), std::nullopt) << c.arrived.front();
    // Each failing case prints exactly one warning. The two kinds separate names that are not one
    // series from a series whose numbers repeat, such as "Plan" and "Plan-1" both being number 1.
    EXPECT_EQ(console.Text(), c.warning) << c.arrived.front();
  }
}

TEST(OrderByDocuWorksSuffix, FewerThanTwoDocumentsComeBackAsTheyAre) {
  platform::ConsoleCapture console;
  // Empty and single lists come back unchanged without a warning, even when the one name, such as
  // "Other-x", is no series.
  EXPECT_EQ(Program::OrderByDocuWorksSuffix({}), std::vector<CapturedFile>{});
  auto one = Arrivals({"Other-x"});
  EXPECT_EQ(Program::OrderByDocuWorksSuffix(one), one);
  EXPECT_EQ(console.Text(), "");
}

TEST(OrderByDocuWorksSuffix, KeepsEachDocumentWhole) {
  auto arrived = Arrivals({"Plan-2", "Plan-1"});
  auto ordered = Program::OrderByDocuWorksSuffix(arrived);
  ASSERT_TRUE(ordered.has_value());
  // Whole documents come back, all fields equal, not just their paths in the new order.
  EXPECT_THAT(*ordered, ::testing::ElementsAre(arrived[1], arrived[0]));
}

}  // namespace
}  // namespace sheetgrab
