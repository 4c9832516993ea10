/*
 * Tests the page-level steps of view and diff: PageLabel's fall back to the page number,
 * StripAnnotations' count and its rule of saving only when something was removed, and RenderInk's
 * removal of its bitmap. Documents are written by the binder fixture into a TempFolder and read
 * back with xdwformat::ReadFile. Failures are injected through the QM_XDW_FAULTS environment
 * variable. Each test resets that variable itself, and TearDown clears it again, so a test that
 * stops early leaves no fault armed for the next one.
 */
#include <gtest/gtest.h>

#include "folioset/testsupport/binder_fixture.h"
#include "folioset/commands/view_diff/view_diff.h"
#include "folioset/core/operation_error.h"
#include "folioset/core/xdw/document.h"
#include "folioset/core/xdw/xdw.h"
#include "platform/filesystem.h"
#include "platform/system.h"
#include "standins/xdwapi/format/file_io.h"
#include "testsupport/temp_folder.h"

namespace folioset {
namespace {

using fixture::FixturePage;

TEST(PageLabelTest, RecordedLayoutElseThePageNumber) {
  Program::BinderDoc doc;
  doc.Layouts = {"平面図", ""};
  EXPECT_EQ(commands::PageLabel(doc, 1), "平面図");
  EXPECT_EQ(commands::PageLabel(doc, 2), "2 ページ目");
}

class ViewDiffPagesTest : public ::testing::Test {
 protected:
  void TearDown() override { platform::SetEnv("QM_XDW_FAULTS", ""); }
  testsupport::TempFolder folder;
};

TEST_F(ViewDiffPagesTest, StripAnnotationsRemovesEveryNoteAndSavesOnlyWhenThereWereAny) {
  std::string doc = folder / "notes.xdw";
  FixturePage two{.notes = {"付箋", "12"}};
  FixturePage none;
  FixturePage one{.notes = {"3"}};
  fixture::WriteDocument(doc, fixture::Pages({two, none, one}));
  // The pages carry two, none and one notes, so three are removed and no page keeps any.
  EXPECT_EQ(Program::StripAnnotations(doc), 3);
  auto content = xdwformat::ReadFile(doc);
  ASSERT_TRUE(content);
  ASSERT_EQ(content->document.pages.size(), 3u);
  for (const auto& page : content->document.pages) EXPECT_TRUE(page.annotations.empty());

  std::string plain = folder / "plain.xdw";
  fixture::WriteDocument(plain, fixture::Pages({none}));
  platform::SetEnv("QM_XDW_FAULTS", "XDW_SaveDocument:1:-5");
  EXPECT_EQ(Program::StripAnnotations(plain), 0);  // nothing to save, so no failing save

  platform::SetEnv("QM_XDW_FAULTS", "XDW_RemoveAnnotation:2:-5");
  std::string again = folder / "again.xdw";
  // Three notes over two pages with one removal refused give 2, and no exception is thrown.
  fixture::WriteDocument(again, fixture::Pages({two, one}));
  EXPECT_EQ(Program::StripAnnotations(again), 2);  // a refused removal is skipped

  platform::SetEnv("QM_XDW_FAULTS", "XDW_SaveDocument:1:-5");
  std::string refused = folder / "refused.xdw";
  fixture::WriteDocument(refused, fixture::Pages({one}));
  try {
    Program::StripAnnotations(refused);
    ADD_FAILURE() << "no error";
  } catch (const OperationError& e) {
    // The message carries the label passed to Check and the injected code, both in decimal and as
    // 32-bit hex.
    EXPECT_EQ(std::string(e.what()), "XDW_SaveDocument(注釈を外す) 失敗 rc=-5 (0xFFFFFFFB)");
  }
  platform::SetEnv("QM_XDW_FAULTS", "");
  EXPECT_NO_THROW(Xdw::Document::Open(refused, true));  // closed on the failing path too
}

TEST_F(ViewDiffPagesTest, RenderInkLeavesNoBitmapBehind) {
  std::string doc = folder / "a.xdw";
  FixturePage small;
  small.width = 2540;
  small.height = 5080;
  fixture::WriteDocument(doc, fixture::Pages({small}));
  std::string work = folder / "work";
  platform::CreateDirectories(work);
  Xdw::Document handle = Xdw::Document::Open(doc, false);
  Raster::Ink ink = Program::RenderInk(handle.Get(), 1, work, 100);
  // Each side is the page size times dpi over 2540: 2540 at 100 dpi gives 100, and 5080 gives 200.
  EXPECT_EQ(ink.Width, 100);
  EXPECT_EQ(ink.Height, 200);
  // At least one mask entry is 1, so the rendered page holds ink.
  EXPECT_NE(std::count(ink.Mask.begin(), ink.Mask.end(), 1), 0);
  // The work folder is empty once RenderInk returns.
  EXPECT_TRUE(platform::ListDirectory(work).empty());

  // A bitmap that cannot be read is deleted all the same.
  platform::SetEnv("QM_XDW_FAULTS", "XDW_ConvertPageToImageFileW:1:after:-5;XDW_ConvertPageToImageFileW:2:after:-5;"
                                    "XDW_ConvertPageToImageFileW:3:after:-5");
  EXPECT_THROW(Program::RenderInk(handle.Get(), 1, work, 100), OperationError);
  EXPECT_TRUE(platform::ListDirectory(work).empty());
}

}  // namespace
}  // namespace folioset
