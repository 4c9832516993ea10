/*
 * Tests the change-record steps of "diff". MakeEvidencePage saves one overlay as a single-page
 * document under a band that carries two text headings. BuildEvidence merges such pages, in order,
 * into one document in the output folder. Each test works in its own temporary folder, and faults
 * are injected through the QM_XDW_FAULTS environment variable, which TearDown clears so a fault
 * cannot carry into the next test. Pages are checked by reading the saved file back and by
 * rendering it again to compare its pixels with the overlay.
 */
#include "folioset/commands/view_diff/change_record.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>

#include "folioset/core/operation_error.h"
#include "folioset/core/raster/raster.h"
#include "folioset/core/xdw/document.h"
#include "folioset/core/xdw/xdw.h"
#include "platform/ansi.h"
#include "platform/console.h"
#include "platform/filesystem.h"
#include "platform/path.h"
#include "platform/system.h"
#include "standins/xdwapi/format/file_io.h"
#include "testsupport/temp_folder.h"

namespace folioset {
namespace {

// Returns the first attribute with the given name, or nullptr when the annotation has none.
const xdwformat::AnnotationAttribute* Attr(const xdwformat::Annotation& a, const std::string& name) {
  for (const auto& attribute : a.attributes)
    if (attribute.name == name) return &attribute;
  return nullptr;
}

// A picture of paper with one black square, so that its place on the page shows.
Raster::ByteArray Overlay(int width, int height) {
  // The buffer starts as white RGB, three bytes per pixel. The square covers columns width/4 up to
  // width/2 and rows height/4 up to height/2; for a width of 40 that is columns 10 to 19.
  Raster::ByteArray rgb(std::size_t(width) * height * 3, 255);
  for (int y = height / 4; y < height / 2; ++y)
    for (int x = width / 4; x < width / 2; ++x)
      for (int c = 0; c < 3; ++c) rgb[(std::size_t(y) * width + x) * 3 + c] = 0;
  return rgb;
}

class ChangeRecordTest : public ::testing::Test {
 protected:
  void TearDown() override { platform::SetEnv("QM_XDW_FAULTS", ""); }
  testsupport::TempFolder folder;
};

TEST_F(ChangeRecordTest, PageCarriesTheOverlayUnderABandWithTwoHeadings) {
  // band is the expected band height in pixels added above the overlay, and y is the expected top
  // of the first heading in page units.
  struct Case {
    int dpi, height, band, y;
  } cases[] = {
      {100, 1169, 73, 309},  // b = 1854
      {100, 800, 64, 270},   // b = 1625
      {300, 600, 64, 100},   // b = 541, b / 6 = 90
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.height);
    const int width = 40;
    Raster::ByteArray overlay = Overlay(width, c.height);
    std::string work = folder / ("w" + std::to_string(c.dpi) + "_" + std::to_string(c.height));
    platform::CreateDirectories(work);
    std::string page = Program::MakeEvidencePage(overlay, width, c.height, work, c.dpi, 2, folder / "A-101.dwg",
                                                 "配置1", "差異オブジェクト 0.00%");
    EXPECT_EQ(page, platform::CombinePath(work, "ev2.xdw"));
    EXPECT_FALSE(platform::Exists(platform::CombinePath(work, "ev2.bmp")));

    auto content = xdwformat::ReadFile(page);
    ASSERT_TRUE(content);
    ASSERT_EQ(content->document.pages.size(), 1u);
    const xdwformat::Page& p = content->document.pages[0];
    // The page height is in 1/2540 inch, rounded from pixels. For 100 dpi with 1169 + 73 = 1242
    // rows, (1242 * 2540 + 50) / 100 = 31547.
    EXPECT_EQ(p.height, ((c.height + c.band) * 2540 + c.dpi / 2) / c.dpi);
    ASSERT_EQ(p.annotations.size(), 2u);
    const xdwformat::Annotation& first = p.annotations[0];
    const xdwformat::Annotation& second = p.annotations[1];
    EXPECT_EQ(first.x, 200);
    EXPECT_EQ(first.y, c.y);
    EXPECT_EQ(second.x, 200);
    // Both headings start at the same x, and the second sits 520 page units below the first.
    EXPECT_EQ(second.y, c.y + 520);

    std::string firstText = platform::FromAnsi(Attr(first, "%Text")->text);
    // The first heading joins the drawing's file name, the layout and the time of making with
    // full-width bars. Only the shape of the time is checked, since its value changes from run to
    // run.
    EXPECT_TRUE(std::regex_match(firstText, std::regex("A-101\\.dwg ｜ 配置1 ｜ \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d")))
        << firstText;
    EXPECT_EQ(platform::FromAnsi(Attr(second, "%Text")->text),
              "差異オブジェクト 0.00%　　黒＝同一オブジェクト／赤＝削除オブジェクト／青＝追加オブジェクト");
    struct Expected {
      const xdwformat::Annotation* annotation;
      int size, style;
    } expected[] = {{&first, 110, 2}, {&second, 90, 0}};
    for (const Expected& e : expected) {
      EXPECT_EQ(platform::FromAnsi(Attr(*e.annotation, "%FontName")->text), "ＭＳ ゴシック");
      EXPECT_EQ(Attr(*e.annotation, "%FontSize")->integer, e.size);
      EXPECT_EQ(Attr(*e.annotation, "%FontStyle")->integer, e.style);
      EXPECT_EQ(Attr(*e.annotation, "%BackColor")->integer, 65793);
    }

    // Rendered again at the same resolution, the overlay sits below the band
    // unchanged (where no heading covers it).
    Xdw::Document shown = Xdw::Document::Open(page, false);
    std::string bmp = platform::CombinePath(work, "shown.bmp");
    Xdw::RenderPageToBmp(shown.Get(), 1, bmp, c.dpi, 2);
    Raster::Ink ink = Raster::ReadBmpAsInk(bmp);
    ASSERT_EQ(ink.Width, width);
    ASSERT_EQ(ink.Height, c.height + c.band);
    // The bottom of the second heading, converted from page units to pixels, plus two rows of
    // margin.
    const int headingsEnd = (second.y + second.height) * c.dpi / 2540 + 2;
    // The headings must end above the black square, so that every row of the square falls in the
    // region compared below.
    ASSERT_LT(headingsEnd, c.band + c.height / 4);
    // Rows start where the headings end, clamped to 0 when they end inside the band. Each ink
    // pixel must be set exactly where the overlay is black.
    for (int y = std::max(0, headingsEnd - c.band); y < c.height; ++y)
      for (int x = 0; x < width; ++x)
        ASSERT_EQ(ink.Mask[std::size_t(y + c.band) * width + x] != 0, overlay[(std::size_t(y) * width + x) * 3] == 0)
            << x << "," << y;
  }
}

// The middle field of each fault picks which call of the named function fails, as the comment on
// the second heading shows, and -5 is the code that call returns.
TEST_F(ChangeRecordTest, RefusedHeadingFailsThePageAndClosesIt) {
  // The second heading's font size: each heading sets its attributes in turn.
  const char* faults[] = {"XDW_AddAnnotation:1:-5", "XDW_SetAnnotationAttribute(%FontSize):2:-5",
                          "XDW_SaveDocument:1:-5"};
  const char* labels[] = {"XDW_AddAnnotation(エビデンスの見出し)", "XDW_SetAnnotationAttribute(%FontSize)",
                          "XDW_SaveDocument(エビデンスの見出し)"};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(faults[i]);
    std::string work = folder / ("f" + std::to_string(i));
    platform::CreateDirectories(work);
    Raster::ByteArray overlay = Overlay(20, 20);
    platform::SetEnv("QM_XDW_FAULTS", faults[i]);
    try {
      Program::MakeEvidencePage(overlay, 20, 20, work, 100, 1, "A.dwg", "L", "差異オブジェクト 1.00%");
      ADD_FAILURE() << "no error";
    } catch (const OperationError& e) {
      // rfind at position 0 is a prefix test, so the message must begin with the label of the
      // failed call.
      EXPECT_EQ(std::string(e.what()).rfind(labels[i], 0), 0u) << e.what();
    }
    platform::SetEnv("QM_XDW_FAULTS", "");
    // The page's handle was closed: an editor may open it again.
    EXPECT_NO_THROW(Xdw::Document::Open(platform::CombinePath(work, "ev1.xdw"), true));
  }
}

// The pages are 21, 22 and 23 pixels wide, so their merged widths show both the order and that
// each page kept its size.
TEST_F(ChangeRecordTest, MergesThePagesInOrderIntoOneDocumentNamedAfterTheDrawing) {
  std::vector<std::string> pages;
  for (int n = 1; n <= 3; ++n) {
    Raster::ByteArray overlay = Overlay(20 + n, 20);
    pages.push_back(Program::MakeEvidencePage(overlay, 20 + n, 20, folder.Path(), 100, n, "/x/A-101.dwg", "L",
                                              "差異オブジェクト 0.00%"));
  }
  std::string out = folder / "out";
  platform::CreateDirectories(out);
  platform::ConsoleCapture console;
  std::string name = Program::BuildEvidence(pages, out, "/x/A-101.dwg");
  EXPECT_TRUE(std::regex_match(name, std::regex("変更内容_A-101_\\d{8}_\\d{4}\\.xdw"))) << name;
  EXPECT_EQ(console.Text(), "  変更内容を残す文書を作りました（3 ページ）\n");
  auto content = xdwformat::ReadFile(platform::CombinePath(out, name));
  ASSERT_TRUE(content);
  ASSERT_EQ(content->document.pages.size(), 3u);
  // At 100 dpi, 21 pixels gives (21 * 2540 + 50) / 100 = 533 page units.
  for (int n = 0; n < 3; ++n) EXPECT_EQ(content->document.pages[n].width, ((21 + n) * 2540 + 50) / 100);

  // A second diff within the minute replaces the first one's record (a
  // minute that turns between the two is tried once more).
  std::string again;
  // The loop ends as soon as the one-page build lands on the same name. If the minute turned, the
  // full build is redone once so that both calls fall within one minute.
  for (int attempt = 0; attempt < 2 && again != name; ++attempt) {
    if (attempt > 0) name = Program::BuildEvidence(pages, out, "/x/A-101.dwg");
    again = Program::BuildEvidence({pages[0]}, out, "/x/A-101.dwg");
  }
  ASSERT_FALSE(again.empty()) << console.Text();
  ASSERT_EQ(again, name);
  EXPECT_THAT(console.Text(), testing::EndsWith("\n  変更内容を残す文書を作りました（1 ページ）\n"));
  content = xdwformat::ReadFile(platform::CombinePath(out, again));
  ASSERT_TRUE(content);
  EXPECT_EQ(content->document.pages.size(), 1u);
}

// With no pages, nothing is written or printed. With a failed merge, the line printed gives the
// call and its code in decimal and hex, and the output folder stays empty.
TEST_F(ChangeRecordTest, NoPagesMakeNoDocumentAndAFailedMergeOnlyLosesTheDocument) {
  std::string out = folder / "out";
  platform::CreateDirectories(out);
  {
    platform::ConsoleCapture console;
    EXPECT_EQ(Program::BuildEvidence({}, out, "A.dwg"), "");
    EXPECT_EQ(console.Text(), "");
    EXPECT_TRUE(platform::ListDirectory(out).empty());
  }
  Raster::ByteArray overlay = Overlay(20, 20);
  std::vector<std::string> pages = {
      Program::MakeEvidencePage(overlay, 20, 20, folder.Path(), 100, 1, "A.dwg", "L", "差異オブジェクト 0.00%")};
  platform::SetEnv("QM_XDW_FAULTS", "XDW_MergeXdwFilesW:1:-5");
  platform::ConsoleCapture console;
  EXPECT_EQ(Program::BuildEvidence(pages, out, "A.dwg"), "");
  EXPECT_EQ(console.Text(), "  変更内容を残す文書は作れませんでした: XDW_MergeXdwFilesW(エビデンス) 失敗 rc=-5 (0xFFFFFFFB)\n");
  EXPECT_TRUE(platform::ListDirectory(out).empty());
}

}  // namespace
}  // namespace folioset
