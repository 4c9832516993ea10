// "update" with the real Sheetgrab over the console and printer stand-ins: a
// drawing printed and bound, annotated, then edited (layouts reordered, one
// removed, content changed) and brought up to date.
#include <gtest/gtest.h>

#include "folioset/testsupport/binder_fixture.h"
#include "folioset/testsupport/command_run.h"
#include "folioset/commands/common/commands.h"
#include "folioset/core/build/build_document.h"
#include "folioset/core/build/capture.h"
#include "folioset/core/build/capture_manifest.h"
#include "folioset/core/cache/built_cache.h"
#include "folioset/core/exit_code.h"
#include "folioset/core/guard/guarded_run.h"
#include "folioset/core/shared_helpers.h"
#include "folioset/core/tags/binder_docs.h"
#include "platform/console.h"
#include "platform/filesystem.h"
#include "platform/path.h"
#include "standins/xdwapi/format/file_io.h"
#include "testsupport/sheetgrab_copy.h"
#include "testsupport/temp_folder.h"
#include "testsupport/user_folders.h"

namespace folioset {
namespace {

using Notes = std::vector<std::vector<std::string>>;

std::string LayoutText(const std::string& name, int tab, int mark) {
  return "layout " + name + "\ntab " + std::to_string(tab) + "\ndevice " + testsupport::DocumentPrinter() +
         "\npaper A3\nctb mono.ctb\nwidth 420\nheight 297\nline 10 10 " + std::to_string(100 + mark) + " 200\n";
}

// Each test gets a temporary folder, user folders inside it and a copy of Sheetgrab there. A
// refused update can leave a build in the cache for the next run to take, so TearDown drops every
// cache entry of the binder.
class UpdateSheetgrabTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test is skipped rather than run when the user's own Sheetgrab settings would be taken
    // over the copy's, because the printed pages would then not come from the copy's settings.
    if (testsupport::SheetgrabCopy::UserSettingsInTheWay()) {
      GTEST_SKIP() << "this user's own Sheetgrab settings would be taken";
    }
  }
  void TearDown() override { BuiltCache::DropAll(binder); }

  // The first print of the drawing, bound as the binder's only document, with
  // a note on its first and third pages.
  void BindFirstPrint() {
    // The first print goes through the same capture, manifest and build steps as update itself, so
    // the binder's tags match what a later print of the same drawing records.
    std::string staging = tmp / "first/staging";
    ASSERT_TRUE(Program::RunCapture(sheetgrab, dwg, std::nullopt, staging));
    std::optional<std::string> manifest = Program::CaptureManifest(staging, dwg);
    ASSERT_TRUE(manifest);
    Program::BuildResult built = Program::BuildDocument(*manifest, tmp / "first", binder, nullptr, "abs");
    xdwformat::Document doc = xdwformat::ReadFile(built.Path)->document;
    // The drawing holds Model plus three layouts, and only the three layouts become pages.
    ASSERT_EQ(doc.pages.size(), 3u);
    // The name is set by hand so the final check can show that replacing the document keeps it.
    doc.name = "A-101 平面図";
    // The notes sit on the 1F plan page and on the elevation page, so after the edit each must
    // follow its own layout rather than its page position.
    doc.pages[0].annotations = fixture::Page({.notes = {"first floor"}}).annotations;
    doc.pages[2].annotations = fixture::Page({.notes = {"elevation", "check"}}).annotations;
    // The binder is rewritten with just this annotated document, and that becomes the state that
    // update works from.
    fixture::WriteBinder(binder, {doc});
  }

  int Update(std::vector<std::string> options = {}) {
    // Extra options go after the fixed arguments. `last` keeps the whole outcome so tests can
    // check the printed lines as well as the exit code.
    std::vector<std::string> args = {"update", binder, "--capture", sheetgrab};
    args.insert(args.end(), options.begin(), options.end());
    last = fixture::RunGuarded(binder, Program::Update, args);
    return last.code;
  }

  testsupport::TempFolder tmp;
  testsupport::UserFolders folders{tmp.Path()};
  // Sheetgrab takes the settings beside itself when Folioset starts it.
  testsupport::SheetgrabCopy copy{tmp.Path(), tmp / "sheetgrab-staging"};
  // This refers into `copy`, so it must stay declared after `copy`, because members are
  // initialised in declaration order.
  const std::string& sheetgrab = copy.Program();
  std::string dwg = tmp / "A-101 平面図.dwg";
  std::string binder = tmp / "図面集.xbd";
  fixture::Outcome last;  // of the last Update()
};

TEST_F(UpdateSheetgrabTest, AnEditedDrawingKeepsEveryNoteOnItsLayout) {
  platform::WriteAllBytes(dwg, "QMDWG 1\nlayout Model\ntab 0\n" + LayoutText("1F 平面図", 1, 1) +
                                   LayoutText("2F 平面図", 2, 2) + LayoutText("立面図", 3, 3));
  BindFirstPrint();
  // The bytes are kept to show that a refused run writes nothing to the binder.
  std::string bytes = platform::ReadAllBytes(binder);

  // The elevation moves to the front, the second floor goes, the plan changes.
  platform::WriteAllBytes(dwg, "QMDWG 1\nlayout Model\ntab 0\n" + LayoutText("立面図", 1, 3) +
                                   LayoutText("1F 平面図", 2, 9));
  // Without --allow-shrink the missing 2F layout refuses the document: the exit code is
  // kNotAllUpdated, the lost layout is named and the binder stays byte for byte the same.
  EXPECT_EQ(Update(), ExitCode::kNotAllUpdated) << last.out;
  EXPECT_TRUE(last.Printed("  [変更] A-101 平面図.dwg  文書1 / 3ページ")) << last.out;
  EXPECT_TRUE(last.Printed("  ✘ 文書1 レイアウトが見つかりません: 2F 平面図")) << last.out;
  EXPECT_EQ(platform::ReadAllBytes(binder), bytes);

  // The refused run kept its print in the cache, so this run replaces the document without
  // printing again. All three notes are carried over to pages of their layouts.
  EXPECT_EQ(Update({"--allow-shrink"}), ExitCode::kNotAllUpdated) << last.out;
  EXPECT_TRUE(last.Printed("  前に作った文書をそのまま使います（印刷し直しません）")) << last.out;
  EXPECT_TRUE(last.Printed("  注釈 3 件を引き継ぎました（新文書側 3 件）")) << last.out;
  EXPECT_TRUE(last.Printed("  文書1 を差し替えました"));
  std::vector<Program::BinderDoc> docs = Program::ReadBinderDocs(binder, Program::FailedRead::ReadsAsNone);
  ASSERT_EQ(docs.size(), 1u);
  EXPECT_EQ(docs[0].Layouts, (std::vector<std::string>{"立面図", "1F 平面図"}));
  EXPECT_EQ(docs[0].Hash, Program::Sha256(dwg));
  // The elevation now comes first, so its two notes are on page 1 and the first-floor note is on
  // page 2.
  EXPECT_EQ(fixture::NotesByPage(binder), (Notes{{"elevation", "check"}, {"first floor"}}));
  EXPECT_EQ(xdwformat::ReadFile(binder)->binder.documents[0].name, "A-101 平面図");
}

TEST_F(UpdateSheetgrabTest, ADrawingWhoseLayoutsWereAllRenamedIsRefusedNotAFailedPrint) {
  platform::WriteAllBytes(dwg, "QMDWG 1\nlayout Model\ntab 0\n" + LayoutText("1F 平面図", 1, 1) +
                                   LayoutText("2F 平面図", 2, 2) + LayoutText("立面図", 3, 3));
  BindFirstPrint();
  std::string bytes = platform::ReadAllBytes(binder);
  // Sheetgrab finds none of the three and ends with 1.
  platform::WriteAllBytes(dwg, "QMDWG 1\nlayout Model\ntab 0\n" + LayoutText("A-1", 1, 1) + LayoutText("A-2", 2, 2));
  // Every layout being gone is refused with or without --allow-shrink, and it is reported as lost
  // layouts, never as a failed print that aborts the run.
  for (std::vector<std::string> options : {std::vector<std::string>{}, {"--allow-shrink"}}) {
    EXPECT_EQ(Update(options), ExitCode::kNotAllUpdated) << last.out;
    EXPECT_TRUE(last.Printed("  ✘ 文書1 レイアウトが見つかりません: 1F 平面図, 2F 平面図, 立面図")) << last.out;
    EXPECT_FALSE(last.Printed("  再印刷に失敗しました。中止します。"));
    EXPECT_EQ(platform::ReadAllBytes(binder), bytes);
  }
}

}  // namespace
}  // namespace folioset
