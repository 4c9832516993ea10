#include "sheetgrab/path_set.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

namespace sheetgrab {
namespace {

using ::testing::ElementsAre;

TEST(PathSet, OnePathInAnySpellingKeepsTheFirst) {
  PathSet set;
  EXPECT_TRUE(set.insert("C:\\Out\\Plan.xdw"));
  EXPECT_FALSE(set.insert("c:\\OUT\\plan.XDW"));
  EXPECT_FALSE(set.insert(text::CaseKeyOf("C:\\out\\PLAN.xdw"), "C:\\out\\PLAN.xdw"));
  EXPECT_TRUE(set.insert("C:\\Out\\ｐｌａｎ.xdw"));  // full-width letters are other names
  EXPECT_THAT(set, ElementsAre("C:\\Out\\Plan.xdw", "C:\\Out\\ｐｌａｎ.xdw"));
  for (const char* spelling : {"C:\\Out\\Plan.xdw", "C:\\OUT\\PLAN.XDW", "c:\\out\\plan.xdw"}) {
    EXPECT_TRUE(set.contains(spelling)) << spelling;
    EXPECT_TRUE(set.contains(text::CaseKeyOf(spelling))) << spelling;
  }
  EXPECT_FALSE(set.contains("C:\\Out\\Plan.xd"));
  EXPECT_EQ(set.size(), 2u);
}

TEST(PathSet, ListsInTheOrderOfTheComparisonIgnoringCase) {
  // "_" (U+005F) sorts after the upper-cased letters, so after "b" too.
  PathSet set{"b.xdw", "_.xdw", "A.xdw", "図.xdw", "c.xdw"};
  std::vector<std::string> listed(set.begin(), set.end());
  EXPECT_THAT(listed, ElementsAre("A.xdw", "b.xdw", "c.xdw", "_.xdw", "図.xdw"));
  // Equal sets hold the same spellings, whatever order they were added in.
  EXPECT_EQ(set, (PathSet{"図.xdw", "c.xdw", "A.xdw", "_.xdw", "b.xdw"}));
  EXPECT_NE(set, (PathSet{"a.xdw", "B.xdw", "C.xdw", "_.xdw", "図.xdw"}));
}

}  // namespace
}  // namespace sheetgrab
