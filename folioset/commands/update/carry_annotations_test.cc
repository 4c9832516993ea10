/*
 * Tests CarryAnnotations and the two counters on documents built by the fixture: an old document
 * with given layouts, notes and paper sizes, and a new print made of one single-page staged file
 * per layout plus their merge. Each run passes document number 3 and captures the console, so the
 * reported lines are compared whole. Failures are forced through the QM_XDW_FAULTS environment
 * variable, and the tests check that the failing step is named and that the new document's bytes
 * stay unchanged.
 */
#include "folioset/commands/update/carry_annotations.h"

#include <gtest/gtest.h>

#include <functional>

#include "folioset/testsupport/binder_fixture.h"
#include "folioset/core/operation_error.h"
#include "platform/console.h"
#include "platform/filesystem.h"
#include "platform/system.h"
#include "testsupport/temp_folder.h"

namespace folioset {
namespace {

using fixture::FixturePage;
using fixture::kA3Long;
using fixture::kA4Long;
using fixture::NotesByPage;
using Notes = std::vector<std::vector<std::string>>;

struct OldPage {
  std::string layout;
  std::vector<std::string> notes;
  // Default paper shared with NewPage, so sizes differ only where a case sets them.
  std::int32_t width = kA3Long;
  std::int32_t height = kA4Long;
};

struct NewPage {
  std::string layout;
  std::int32_t width = kA3Long;
  std::int32_t height = kA4Long;
};

class CarryAnnotationsTest : public ::testing::Test {
 protected:
  // Clears injected faults so that a case which fails midway does not carry them into the next
  // test.
  void TearDown() override { platform::SetEnv("QM_XDW_FAULTS", ""); }

  // oldLayouts is rebuilt in step with the pages and passed to CarryAnnotations as the old
  // document's layouts.
  void Old(const std::vector<OldPage>& pages) {
    std::vector<FixturePage> specs;
    oldLayouts.clear();
    for (const OldPage& page : pages) {
      oldLayouts.push_back(page.layout);
      specs.push_back({.notes = page.notes, .width = page.width, .height = page.height});
    }
    fixture::WriteDocument(oldDoc, fixture::Pages(fixture::TellApart(specs)));
  }
  // The fresh print: one single-page document per layout and their merge.
  void New(const std::vector<NewPage>& pages) {
    std::vector<FixturePage> specs;
    newPages.clear();
    for (const NewPage& page : pages) {
      FixturePage spec{.width = page.width, .height = page.height};
      // Staged files are named p1.xdw, p2.xdw and so on, in order.
      std::string file = tmp / ("p" + std::to_string(newPages.size() + 1) + ".xdw");
      fixture::WriteDocument(file, fixture::Pages(fixture::TellApart({spec})));
      newPages.push_back({page.layout, file});
      specs.push_back(spec);
    }
    fixture::WriteDocument(newDoc, fixture::Pages(fixture::TellApart(specs)));
  }
  // Always passes document number 3 and the fixture's dropped list, which keeps its contents
  // between calls.
  std::vector<std::string> Carry(bool allowShrink) {
    platform::ConsoleCapture console;
    auto orphans =
        Program::CarryAnnotations(oldDoc, newDoc, oldLayouts, newPages, work, allowShrink, 3, &dropped);
    output = console.Text();
    return orphans;
  }

  testsupport::TempFolder tmp;
  // The stem old_doc3 gives the work folder align_old_doc3 that the checks look for.
  std::string oldDoc = tmp / "old_doc3.xdw";
  std::string newDoc = tmp / "doc.xdw";
  std::string work = tmp.Path();
  std::vector<std::string> oldLayouts;
  std::vector<StagedPage> newPages;
  std::vector<std::int32_t> dropped;
  std::string output;
};

// Old pages A, B, C (no notes), D; the new print reorders them, adds E and
// loses D.
class ReorderedPrint : public CarryAnnotationsTest {
 protected:
  void SetUp() override {
    Old({{"A", {"a1"}}, {"B", {"b1", "b2"}}, {"C", {}}, {"D", {"d1"}}});
    // The new layouts c and b are still paired with old C and B, so pairing ignores case; D has a
    // note and no partner.
    New({{"c"}, {"A"}, {"E"}, {"b"}});
  }
};

TEST_F(ReorderedPrint, WithoutAllowShrinkTheOrphanStopsEverything) {
  std::string bytes = platform::ReadAllBytes(newDoc);
  EXPECT_EQ(Carry(false), (std::vector<std::string>{"D（注釈 1 件）"}));
  EXPECT_EQ(output, "");
  // The orphan stops the run before any write, so the new document keeps its bytes and no aligned
  // document is made.
  EXPECT_EQ(platform::ReadAllBytes(newDoc), bytes);
  EXPECT_TRUE(dropped.empty());
  EXPECT_FALSE(platform::Exists(tmp / "align_old_doc3/aligned.xdw"));
}

TEST_F(ReorderedPrint, WithAllowShrinkNotesFollowTheirLayouts) {
  // Starting with 3 already listed checks that the number is not added a second time.
  dropped = {3};
  EXPECT_TRUE(Carry(true).empty());
  EXPECT_EQ(NotesByPage(newDoc), (Notes{{}, {"a1"}, {}, {"b1", "b2"}}));
  EXPECT_EQ(dropped, (std::vector<std::int32_t>{3}));  // once
  // 4 notes before and 3 after because D's note was given up; page count and paper are unchanged,
  // so no other line.
  EXPECT_EQ(output,
            "  ⚠ 文書3 注釈を引き継ぎませんでした: D（注釈 1 件）\n"
            "  注釈 4 件を引き継ぎました（新文書側 3 件）\n"
            "  警告: 注釈数が一致しません（旧 4 / 新 3）。\n");
  // Only annotated partners are copied: positions 2 and 4 of the aligned document.
  EXPECT_FALSE(platform::Exists(tmp / "align_old_doc3/aligned_1.xdw"));
  EXPECT_TRUE(platform::Exists(tmp / "align_old_doc3/aligned_2.xdw"));
  EXPECT_TRUE(platform::Exists(tmp / "align_old_doc3/aligned_4.xdw"));
}

TEST_F(CarryAnnotationsTest, SameLayoutsSamePaperPrintOneLine) {
  Old({{"A", {"a1"}}, {"B", {}}, {"C", {"c1", "c2"}}});
  New({{"A"}, {"B"}, {"C"}});
  EXPECT_TRUE(Carry(false).empty());
  EXPECT_EQ(NotesByPage(newDoc), (Notes{{"a1"}, {}, {"c1", "c2"}}));
  // Same page count and paper: only the summary line.
  EXPECT_EQ(output, "  注釈 3 件を引き継ぎました（新文書側 3 件）\n");
}

TEST_F(CarryAnnotationsTest, NoAnnotationsLeavesTheNewDocumentAsBuilt) {
  Old({{"A", {}}, {"B", {}}});
  New({{"A"}, {"B"}, {"C"}});
  std::string bytes = platform::ReadAllBytes(newDoc);
  EXPECT_TRUE(Carry(false).empty());
  EXPECT_EQ(output, "  注釈なし（引き継ぎ不要）\n");
  EXPECT_EQ(platform::ReadAllBytes(newDoc), bytes);
  // Nothing to carry, so not even the work folder is created.
  EXPECT_FALSE(platform::Exists(tmp / "align_old_doc3"));
}

TEST_F(CarryAnnotationsTest, OrphansAreDescribedByLayoutOrByPageNumber) {
  // Two old pages of A and one new: the second A is left over; page 4 has no
  // recorded layout and is never paired, not even with a new page of no name.
  Old({{"A", {"first"}}, {"a", {"x", "y"}}, {"B", {}}, {"", {"z"}}});
  New({{"A"}, {"B"}, {""}});
  // The single new A takes the first old page that matches, leaving the one recorded as a over;
  // the unnamed page is described by its number.
  EXPECT_EQ(Carry(false), (std::vector<std::string>{"a（注釈 2 件）", "4 ページ目（注釈 1 件）"}));
}

TEST_F(CarryAnnotationsTest, PageCountAndPaperChangesAreReported) {
  struct Case {
    std::int32_t oldW, oldH, newW, newH;
    const char* sizes;
  } cases[] = {
      {42000, 29700, 59400, 42000, "420x297mm→594x420mm"},
      {21050, 29750, 21150, 29650, "210x298mm→212x296mm"},  // halves to the even neighbour
  };
  // 21050 and 29650 round to the even 210 and 296; 29750 and 21150 round up to the even 298 and
  // 212.
  for (const Case& c : cases) {
    // The work folder is removed so each case starts without the previous case's copied pages.
    platform::DeleteTree(tmp / "align_old_doc3");
    Old({{"A", {"a1"}, c.oldW, c.oldH}, {"B", {"b1"}}});
    // The sizes compared are page 1's on each side: the old A page's paper against the new B
    // page's.
    New({{"B", c.newW, c.newH}, {"A", c.newW, c.newH}, {"N", c.newW, c.newH}});
    EXPECT_TRUE(Carry(false).empty());
    // B's notes follow it to page 1 and A's to page 2; N has no partner.
    EXPECT_EQ(NotesByPage(newDoc), (Notes{{"b1"}, {"a1"}, {}}));
    EXPECT_EQ(output, std::string("  注釈 2 件を引き継ぎました（新文書側 2 件）\n"
                                  "  情報: ページ数が 2→3 に変わりました。注釈はレイアウト名で対応付けています。\n"
                                  "  警告: 用紙サイズが ") +
                          c.sizes + " に変わりました。注釈の位置がずれる可能性があります。\n");
  }
}

// Each of the four steps after the counting is made to fail in turn: the error names the step,
// with the page for the page copy, and the new document is left unchanged.
TEST_F(CarryAnnotationsTest, FailingCallsNameTheirStepAndLeaveTheNewDocument) {
  struct Case {
    const char* fault;
    const char* message;
  } cases[] = {
      {"XDW_GetPageW(2):1:-5", "XDW_GetPageW(p2) 失敗 rc=-5 (0xFFFFFFFB)"},
      {"XDW_MergeXdwFilesW:1:-5", "XDW_MergeXdwFilesW(整列) 失敗 rc=-5 (0xFFFFFFFB)"},
      {"XDW_SucceedAttributeW:1:-5", "XDW_SucceedAttributeW 失敗 rc=-5 (0xFFFFFFFB)"},
      {"XDW_SaveDocument:1:-5", "XDW_SaveDocument(注釈引き継ぎ) 失敗 rc=-5 (0xFFFFFFFB)"},
  };
  for (const Case& c : cases) {
    // Only old page 2 has a note, so it is the one page copied, which the first fault targets.
    Old({{"A", {}}, {"B", {"b1"}}});
    New({{"A"}, {"B"}});
    platform::DeleteTree(tmp / "align_old_doc3");  // each case starts clean
    std::string bytes = platform::ReadAllBytes(newDoc);
    platform::SetEnv("QM_XDW_FAULTS", c.fault);
    try {
      Carry(false);
      ADD_FAILURE() << c.fault;
    } catch (const OperationError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
    // Cleared before the next case sets its own fault.
    platform::SetEnv("QM_XDW_FAULTS", "");
    EXPECT_EQ(platform::ReadAllBytes(newDoc), bytes) << c.fault;
  }
}

// A page that cannot be read must not count as one without notes: the notes
// would be left behind when the document is replaced.
TEST_F(CarryAnnotationsTest, AnUnreadablePageStopsTheCount) {
  Old({{"A", {"a1"}, 59400, 42000}, {"B", {"b1", "b2"}}});
  struct Case {
    const char* fault;
    std::function<void()> count;
    const char* message;
  } cases[] = {
      {"XDW_GetPageInformation(1):1:-1", [&] { Program::CountAnnotations(oldDoc); },
       "XDW_GetPageInformation(p1) 失敗 rc=-1 (0xFFFFFFFF)"},
      {"XDW_GetPageInformation(2):1:-1", [&] { Program::PerPageAnnotations(oldDoc); },
       "XDW_GetPageInformation(p2) 失敗 rc=-1 (0xFFFFFFFF)"},
  };
  // Each counter is made to fail on a different page, and both throw instead of returning a count.
  for (const Case& c : cases) {
    platform::SetEnv("QM_XDW_FAULTS", c.fault);
    try {
      c.count();
      ADD_FAILURE() << c.fault << ": counted";
    } catch (const OperationError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
  // Cleared after the loop; TearDown clears it too, should a case stop the test early.
  platform::SetEnv("QM_XDW_FAULTS", "");
}

}  // namespace
}  // namespace folioset
