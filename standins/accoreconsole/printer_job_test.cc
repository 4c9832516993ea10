/*
 * Tests the job's text form, the document naming and the files PrintJob writes. Each file-system
 * test works in its own TempFolder.
 */
#include "standins/accoreconsole/printer_job.h"

#include <gtest/gtest.h>

#include "platform/filesystem.h"
#include "platform/path.h"
#include "standins/xdwapi/format/codec.h"
#include "standins/xdwapi/format/file_io.h"
#include "standins/xdwapi/format/one_page.h"
#include "testsupport/temp_folder.h"

namespace accorestandin {
namespace {

TEST(PrinterJob, TextFormRoundTrips) {
  // Backslashes, spaces and non-ASCII text in the folder and stem, plus all three page modes,
  // check that FormatJob and ParseJob lose nothing.
  PrinterJob job{"C:\\out folder\\日本", "A-101 平面図", 5, 6, 7,
                 {{PrintedPage::Mode::Normal, 42000, 29700, {xdwformat::Line(1, 2, 3, 4), xdwformat::Line(5, 6, 7, 8)}},
                  {PrintedPage::Mode::Empty, 1, 2, {}},
                  {PrintedPage::Mode::Growing, 3, 4, {xdwformat::Line(0, 0, 3, 4)}}}};
  EXPECT_EQ(ParseJob(FormatJob(job)), job);
}

TEST(PrinterJob, NamesDocumentsAsTheDocuWorksPrinterDoes) {
  testsupport::TempFolder dir;
  EXPECT_EQ(NextDocumentPath(dir.Path(), "Plan"), dir / "Plan.xdw");
  dir.Write("Plan.xdw", "");
  // Plan-3.xdw is present while Plan-2.xdw is free. This shows the search takes the lowest free
  // number, not one past the highest.
  dir.Write("Plan-3.xdw", "");
  EXPECT_EQ(NextDocumentPath(dir.Path(), "Plan"), dir / "Plan-2.xdw");
  dir.Write("Plan-2.xdw", "");
  // With 2 and 3 both taken, the search moves on to 4.
  EXPECT_EQ(NextDocumentPath(dir.Path(), "Plan"), dir / "Plan-4.xdw");
}

TEST(PrinterJob, PrintsStandinDocumentsOfThePageSize) {
  testsupport::TempFolder dir;
  std::string out = dir / "out";
  PrinterJob job{out, "Plan", 0, 0, 0,
                 {{PrintedPage::Mode::Normal, 42000, 29700, {xdwformat::Line(0, 0, 42000, 29700)}},
                  {PrintedPage::Mode::Empty, 1000, 1000, {}},
                  {PrintedPage::Mode::Normal, 29700, 42000, {}}}};
  PrintJob(job);
  // Pages are named in order. The second and third become Plan-2 and Plan-3 because each earlier
  // document already exists when the next one is named.
  auto first = xdwformat::ReadFile(platform::CombinePath(out, "Plan.xdw"));
  ASSERT_TRUE(first);
  EXPECT_EQ(*first, xdwformat::OnePageDocument(42000, 29700, {xdwformat::Line(0, 0, 42000, 29700)}));
  // The Empty page still takes its name, leaving a zero-byte Plan-2.xdw.
  EXPECT_EQ(platform::FileSize(platform::CombinePath(out, "Plan-2.xdw")), 0);
  auto third = xdwformat::ReadFile(platform::CombinePath(out, "Plan-3.xdw"));
  ASSERT_TRUE(third);
  EXPECT_EQ(third->document.pages.at(0).width, 29700);
  EXPECT_EQ(third->document.pages.at(0).height, 42000);
}

TEST(PrinterJob, GrowingDocumentKeepsGrowingPastAWholeDocument) {
  testsupport::TempFolder dir;
  // growMs 300 with writeMs 0: the whole document is written at once, then roughly three 512-byte
  // blocks of zeros follow.
  PrinterJob job{dir.Path(), "Plan", 0, 0, 300, {{PrintedPage::Mode::Growing, 1000, 1000, {}}}};
  PrintJob(job);
  std::string whole = xdwformat::Encode(xdwformat::OnePageDocument(1000, 1000, {}));
  EXPECT_GT(platform::FileSize(dir / "Plan.xdw"), std::int64_t(whole.size()));
  // The file must start with the encoded document, so the padding only ever comes after it.
  EXPECT_EQ(platform::ReadAllBytes(dir / "Plan.xdw").substr(0, whole.size()), whole);
}

}  // namespace
}  // namespace accorestandin
