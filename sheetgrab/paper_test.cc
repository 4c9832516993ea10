/*
 * Tests Paper::Nearest against a fixed table of papers, and Paper::List and Paper::Match against a
 * printer added to temporary printer settings; the table covers exact and turned sizes, ties, the
 * tolerance boundary and sheets without a positive size.
 */
#include "sheetgrab/paper.h"

#include <gtest/gtest.h>

#include "platform/printers.h"
#include "platform/system.h"
#include "testsupport/standin_settings.h"
#include "testsupport/temp_folder.h"

namespace sheetgrab {
namespace {

using Paper::Nearest;

const std::vector<PaperEntry> kPapers = {
    {"A4", 210.0, 297.0},
    {"A3", 297.0, 420.0},
    {"A3 copy", 297.0, 420.0},
    {"Off A2", 421.5, 596.5},  // A2 with 1.5 and 2.5 mm more
    {"Off B", 1001.6, 1002.5},
};

TEST(PaperNearest, Table) {
  struct Case {
    double w, h, tol;
    std::optional<std::string> paper;
  };
  const Case cases[] = {
      {297.0, 420.0, 2.0, "A3"},    // exact; the first of two equal scores wins
      {420.0, 297.0, 2.0, "A3"},    // turned by 90 degrees, score 0
      {210.0, 297.0, 2.0, "A4"},
      {211.0, 298.0, 2.0, "A4"},    // within tolerance
      {420.0, 594.0, 2.0, "Off A2"},  // sides off by 1.5 and 2.5: sum 4.0 is accepted
      {594.0, 420.0, 2.0, "Off A2"},
      {1000.0, 1000.0, 2.0, std::nullopt},  // 1.6 + 2.5 = 4.1 is not
      {1000.0, 1000.0, 2.1, "Off B"},
      {300.0, 300.0, 2.0, std::nullopt},
      {0.0, 0.0, 2.0, std::nullopt},      // no sheet size recorded
      {297.0, 0.0, 2.0, std::nullopt},
      {-297.0, 420.0, 2.0, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
    EXPECT_EQ(Nearest(kPapers, c.w, c.h, c.tol), c.paper);
  }
  EXPECT_EQ(Nearest({}, 297.0, 420.0, 2.0), std::nullopt);
}

// Near scores 1 + 1 = 2 and Nearer 0.5, so the later entry must replace the earlier one although
// both are within tolerance.
TEST(PaperNearest, LowestScoreWinsOverEarlierCloseOne) {
  std::vector<PaperEntry> papers = {{"Near", 298.0, 421.0}, {"Nearer", 297.5, 420.0}};
  EXPECT_EQ(Nearest(papers, 297.0, 420.0, 2.0), "Nearer");
}

TEST(PaperList, ReadsTheSpoolersNamesAndTenthsOfMillimetres) {
  platform::AnswerPapersFromStandinList();
  testsupport::TempFolder dir;
  testsupport::StandinSettings settings(dir.Path());
  // A fresh GUID suffix keeps the printer apart from other tests sharing the settings.
  std::string printer = "QM Papers " + platform::NewGuid().substr(0, 8);
  std::string longName(64, 'n');
  // Covers trimming of a padded name, a size in tenths (364.5), and a name longer than a name
  // block: its 67 characters come back as the first 64.
  settings.AddPrinter(printer, {{"  A3 \t", 297, 420}, {"B4 (JIS)", 257, 364.5}, {longName + "cut", 0.1, 1}});
  EXPECT_EQ(Paper::List(printer), (std::vector<PaperEntry>{{"A3", 297.0, 420.0}, {"B4 (JIS)", 257.0, 364.5},
                                                           {longName, 0.1, 1.0}}));
  // 364 x 257 is B4 (JIS) turned, with differences 0.5 + 0 = 0.5.
  EXPECT_EQ(Paper::Match(printer, 364, 257, 2.0), "B4 (JIS)");
  // An unknown printer yields no papers, and Match then yields none.
  EXPECT_TRUE(Paper::List("QM no such printer " + platform::NewGuid()).empty());
  EXPECT_EQ(Paper::Match("QM no such printer " + platform::NewGuid(), 297, 420, 2.0), std::nullopt);
}

}  // namespace
}  // namespace sheetgrab
