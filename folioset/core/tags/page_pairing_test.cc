/*
 * Runs one table of cases through PairByLayout and compares each whole result, partners and
 * leftovers together, with the expected one, labelling a failure by the case's description.
 */
#include "folioset/core/tags/page_pairing.h"

#include <gtest/gtest.h>

namespace folioset {
namespace {

TEST(PairByLayoutTest, PairsInPageOrderIgnoringCaseEachOldPageOnce) {
  struct Case {
    const char* what;
    std::vector<std::string> fresh, old;
    int oldPages;
    // Written as {PartnerOf, LeftOver}. In the duplicates case old page 2 is "x", so the fresh "a"
    // and "A" take pages 1 and 3, and the third fresh page finds none left.
    Program::PagePairing expected;
  } cases[] = {
      {"same order", {"A", "B"}, {"A", "B"}, 2, {{1, 2}, {}}},
      {"moved", {"B", "A"}, {"A", "B"}, 2, {{2, 1}, {}}},
      {"case ignored", {"layout1"}, {"LAYOUT1"}, 1, {{1}, {}}},
      {"added", {"A", "C", "B"}, {"A", "B"}, 2, {{1, 0, 2}, {}}},
      {"removed", {"A"}, {"A", "B"}, 2, {{1}, {2}}},
      {"duplicates in order, third added", {"a", "A", "a"}, {"A", "x", "a"}, 3, {{1, 3, 0}, {2}}},
      {"hand page has no layout", {"A", ""}, {"A", ""}, 2, {{1, 0}, {2}}},
      {"fewer pages than layouts", {"A", "B"}, {"A", "B"}, 1, {{1, 0}, {}}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Program::PairByLayout(c.fresh, c.old, c.oldPages), c.expected) << c.what;
}

}  // namespace
}  // namespace folioset
