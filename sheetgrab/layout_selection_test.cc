/*
 * Checks that the selection follows the drawing's tab order rather than the request's, that names
 * match without regard to case, and that "x" after "X" draws no second warning. An empty request
 * selects nothing and lists every layout as left out.
 */
#include "sheetgrab/layout_selection.h"

#include <gtest/gtest.h>

#include "platform/console.h"

namespace sheetgrab {
namespace {

// Three layouts on tabs 1 to 3, one with a non-ASCII name, to check matching and listing beyond
// ASCII.
std::vector<LayoutInfo> Drawing() {
  return {{"A", 1, "", "", "", 0, 0, 5}, {"B", 2, "", "", "", 0, 0, 5}, {"平面", 3, "", "", "", 0, 0, 5}};
}

std::vector<std::string> Names(const std::vector<LayoutInfo>& layouts) {
  std::vector<std::string> names;
  for (const LayoutInfo& l : layouts) names.push_back(l.Name);
  return names;
}

TEST(SelectLayouts, RequestedLayoutsInTabOrderWithWarningsAndTheRestListed) {
  struct Case {
    std::vector<std::string> requested;
    std::vector<std::string> selected;
    std::string printed;
  } cases[] = {
      {{"b", "A"}, {"A", "B"}, "対象外のレイアウト: 平面\n"},
      {{"A", "b", "平面"}, {"A", "B", "平面"}, ""},
      {{"平面", "X", "a", "x", "Y"}, {"A", "平面"},
       "警告: レイアウト X は DWG に存在しません（削除または改名された可能性）。\n"
       "警告: レイアウト Y は DWG に存在しません（削除または改名された可能性）。\n"
       "対象外のレイアウト: B\n"},
      {{}, {}, "対象外のレイアウト: A, B, 平面\n"},
  };
  for (const Case& c : cases) {
    platform::ConsoleCapture console;
    EXPECT_EQ(Names(Program::SelectLayouts(Drawing(), c.requested)), c.selected);
    EXPECT_EQ(console.Text(), c.printed);
  }
}

}  // namespace
}  // namespace sheetgrab
