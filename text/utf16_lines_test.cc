/*
 * Tests Utf16LineSplitter by feeding UTF-16LE bytes in chunks and collecting the lines it hands
 * on. A parameterized table covers line ends, surrogate pairs and odd bytes cut at chosen points,
 * one test cuts a sample at every pair of positions, and one checks when each line arrives.
 */
#include "text/utf16_lines.h"
#include "testsupport/utf16le.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace text {
namespace {

using ::testing::ElementsAreArray;

std::string Le(std::u16string_view units) { return testsupport::Utf16LeBytes(units); }

// Feeds the chunks in order and then calls Finish, so a last line without a line end is also
// returned.
std::vector<std::string> Split(const std::vector<std::string>& chunks) {
  std::vector<std::string> lines;
  Utf16LineSplitter splitter([&](std::string line) { lines.push_back(std::move(line)); });
  for (const std::string& chunk : chunks) splitter.Feed(chunk);
  splitter.Finish();
  return lines;
}

struct Case {
  const char* name;
  std::vector<std::string> chunks;
  std::vector<std::string> lines;
};

class Utf16LineSplitterTable : public ::testing::TestWithParam<Case> {};

TEST_P(Utf16LineSplitterTable, GivesTheLines) {
  EXPECT_THAT(Split(GetParam().chunks), ElementsAreArray(GetParam().lines));
}

// kHigh and kLow are two bytes each, so slicing them produces cuts inside a code unit.
const std::string kHigh = Le(u"\xD83D");  // U+1F600 is D83D DE00
const std::string kLow = Le(u"\xDE00");

// In CrThenLfAfterOddCut the low byte of the LF ends the first chunk and its zero byte arrives
// alone, yet the CR and LF still join into one line end. Each case's name becomes its test name.
INSTANTIATE_TEST_SUITE_P(
    Cases, Utf16LineSplitterTable,
    ::testing::Values(
        Case{"Lf", {Le(u"a\nb\n")}, {"a", "b"}},
        Case{"Cr", {Le(u"a\rb\r")}, {"a", "b"}},
        Case{"CrLf", {Le(u"a\r\nb\r\n")}, {"a", "b"}},
        Case{"CrLfSplitAcrossFeeds", {Le(u"a\r"), Le(u"\nb\r"), Le(u"\n")}, {"a", "b"}},
        Case{"CrThenLfAfterOddCut", {Le(u"a\r") + "\n", std::string(1, '\0'), Le(u"b")}, {"a", "b"}},
        Case{"LfCrIsTwoEnds", {Le(u"a\n\rb")}, {"a", "", "b"}},
        Case{"CrCrKeepsTheEmptyLine", {Le(u"a\r\rb")}, {"a", "", "b"}},
        Case{"EmptyLinesKept", {Le(u"\n\r\n\n")}, {"", "", ""}},
        Case{"LastLineWithoutEnd", {Le(u"a\nlast")}, {"a", "last"}},
        Case{"NoExtraLineAfterFinalCr", {Le(u"a\r")}, {"a"}},
        Case{"NothingFromNothing", {}, {}},
        Case{"Japanese", {Le(u"配置1|end\r\n")}, {"配置1|end"}},
        Case{"SurrogatePairSplitAcrossFeeds", {Le(u"x") + kHigh, kLow + Le(u"\n")}, {"x\xF0\x9F\x98\x80"}},
        Case{"OddByteSplit", {Le(u"ab").substr(0, 1), Le(u"ab").substr(1, 2), Le(u"ab\n").substr(3)}, {"ab"}},
        Case{"PairCutInsideItsBytes", {kHigh + kLow.substr(0, 1), kLow.substr(1)}, {"\xF0\x9F\x98\x80"}},
        Case{"LoneHighBeforeLineEnd", {Le(u"a") + kHigh + Le(u"\nb")}, {"a\xEF\xBF\xBD", "b"}},
        Case{"LoneHighBeforeOtherUnit", {kHigh + Le(u"z")}, {"\xEF\xBF\xBDz"}},
        Case{"LoneLow", {kLow + Le(u"z\n")}, {"\xEF\xBF\xBDz"}},
        Case{"LoneHighAtEndOfStream", {Le(u"a") + kHigh}, {"a\xEF\xBF\xBD"}},
        Case{"OddTrailingByte", {Le(u"ab") + "c"}, {"ab\xEF\xBF\xBD"}},
        Case{"OddTrailingByteAlone", {Le(u"ab\n") + "c"}, {"ab", "\xEF\xBF\xBD"}},
        Case{"NulKept", {Le(std::u16string(u"a\0b\n", 4))}, {std::string("a\0b", 3)}}),
    [](const auto& info) { return std::string(info.param.name); });

// However one read cuts the stream, the lines are the same.
TEST(Utf16LineSplitter, EveryCutGivesTheSameLines) {
  const std::string whole = Le(u"図面\r\nA\xD83D\xDE00Z\rB\n\nC\r");
  const std::vector<std::string> expected = Split({whole});
  ASSERT_THAT(expected, ElementsAreArray({"図面", "A\xF0\x9F\x98\x80Z", "B", "", "C"}));
  // Both cuts run over every position, and cut2 never comes before cut, so empty chunks and cuts
  // inside a code unit or a pair are all tried.
  for (std::size_t cut = 0; cut <= whole.size(); ++cut) {
    for (std::size_t cut2 = cut; cut2 <= whole.size(); ++cut2) {
      EXPECT_EQ(Split({whole.substr(0, cut), whole.substr(cut, cut2 - cut), whole.substr(cut2)}), expected)
          << "cuts at " << cut << " and " << cut2;
    }
  }
}

// The CR hands the line on at once, the LF that follows adds nothing, and the unfinished "tw"
// waits for Finish.
TEST(Utf16LineSplitter, LinesArriveAsSoonAsTheyEnd) {
  std::vector<std::string> lines;
  Utf16LineSplitter splitter([&](std::string line) { lines.push_back(std::move(line)); });
  splitter.Feed(Le(u"one\r"));
  EXPECT_THAT(lines, ElementsAreArray({"one"}));  // a CR ends the line without waiting for a LF
  splitter.Feed(Le(u"\ntw"));
  EXPECT_THAT(lines, ElementsAreArray({"one"}));
  splitter.Finish();
  EXPECT_THAT(lines, ElementsAreArray({"one", "tw"}));
}

}  // namespace
}  // namespace text
