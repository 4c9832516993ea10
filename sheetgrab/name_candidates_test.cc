#include "sheetgrab/name_candidates.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace sheetgrab {
namespace {

using ::testing::ElementsAre;

TEST(NameCandidates, SecondCandidateIsTheTrimmedTextAfterTheLastDash) {
  EXPECT_THAT(Program::NameCandidates("A-101 平面図"), ElementsAre("A-101 平面図", "101 平面図"));
  EXPECT_THAT(Program::NameCandidates("A-B-C 001"), ElementsAre("A-B-C 001", "C 001"));
  EXPECT_THAT(Program::NameCandidates("X- \u3000abc\u3000 "), ElementsAre("X- \u3000abc\u3000 ", "abc"));
}

TEST(NameCandidates, EverySupportedDashSplits) {
  for (const char* dash : {"-", "\u2010", "\u2013", "\u2014", "\u2015", "\u2212", "\uFF0D"}) {
    std::string base = std::string("KX") + dash + "Plan";
    EXPECT_THAT(Program::NameCandidates(base), ElementsAre(base, "Plan")) << base;
  }
}

TEST(NameCandidates, OnlyTheBaseNameWhenTheTailDoesNotQualify) {
  for (const char* base : {
           "KX-12",        // two characters
           "Plan",         // no dash
           "A\u2011Plan",  // the non-breaking hyphen does not split
           "A\u2012Plan",  // nor does the figure dash
           "A-  ab  ",     // two characters once trimmed
           "A-   ",        // nothing after the dash
       }) {
    EXPECT_THAT(Program::NameCandidates(base), ElementsAre(base)) << base;
  }
  // A leading dash still splits.
  EXPECT_THAT(Program::NameCandidates("-abc"), ElementsAre("-abc", "abc"));
}

TEST(NameCandidates, LengthIsCountedInUtf16Units) {
  // One character beyond the BMP counts as two units, plus one more makes three.
  EXPECT_THAT(Program::NameCandidates("A-\U0001F600x"), ElementsAre("A-\U0001F600x", "\U0001F600x"));
  EXPECT_THAT(Program::NameCandidates("A-図面"), ElementsAre("A-図面"));
}

TEST(MatchKind, FirstCandidateThatTheDocumentNameBeginsWith) {
  const std::vector<std::string> candidates{"A-101 平面図", "101 平面図"};
  struct Case {
    const char* path;
    int kind;
  } cases[] = {
      {"A-101 平面図.xdw", 0},
      {"a-101 平面図-2.XDW", 0},          // case ignored
      {"101 平面図-3.xdw", 1},
      {"101 平面図.xdw", 1},
      {"B-101 平面図.xdw", -1},
      {"A-101.xdw", -1},                 // shorter than the candidate
      {"ａ-101 平面図.xdw", -1},          // full-width letter is another letter
      {"A-101 平面図x.xdw", 0},           // a prefix is enough
  };
  for (const Case& c : cases) EXPECT_EQ(Program::MatchKind(c.path, candidates), c.kind) << c.path;
}

TEST(MatchKind, LooksAtTheFileNameWithoutFolderOrExtension) {
  const std::vector<std::string> candidates{"Plan"};
#ifdef _WIN32
  EXPECT_EQ(Program::MatchKind("C:\\Plan\\Other.xdw", candidates), -1);
  EXPECT_EQ(Program::MatchKind("C:\\Out\\plan.xdw", candidates), 0);
#else
  EXPECT_EQ(Program::MatchKind("/Plan/Other.xdw", candidates), -1);
  EXPECT_EQ(Program::MatchKind("/out/plan.xdw", candidates), 0);
#endif
  EXPECT_EQ(Program::MatchKind("Plan.xdw", {}), -1);
}

TEST(MatchKind, FullWidthLettersMatchAcrossCase) {
  EXPECT_EQ(Program::MatchKind("ｐｌａｎ-1.xdw", {"ＰＬＡＮ"}), 0);
}

}  // namespace
}  // namespace sheetgrab
