/*
 * Runs pgnalign on binders written by the fixture, then reads the notes back from the file to
 * check where each one landed. The tests also check that the summary line counts the notes moved
 * and the pages skipped. Each refusal must leave the binder's bytes unchanged, and under the guard
 * it must make no backup. Pages are numbered across the whole binder, so a second document's pages
 * follow the first's.
 */
#include <gtest/gtest.h>

#include "folioset/commands/common/commands.h"
#include "folioset/testsupport/binder_fixture.h"
#include "folioset/testsupport/command_run.h"
#include "platform/filesystem.h"
#include "platform/system.h"
#include "standins/xdwapi/format/file_io.h"
#include "testsupport/temp_folder.h"

namespace folioset {
namespace {

using namespace fixture;

// These are the two mark values given to Note, one for each page-number kind; a note without a
// mark is not a page number.
const std::string kOne("\x01"), kTwo("\x02");

class PgnAlignTest : public ::testing::Test {
 protected:
  // QM_XDW_FAULTS is set back to empty after each test, so every test starts from the same
  // setting.
  void TearDown() override { platform::SetEnv("QM_XDW_FAULTS", ""); }
  Outcome Align(std::vector<std::string> args) {
    args.insert(args.begin(), "pgnalign");
    return RunHandler(Program::PgnAlign, args);
  }
  // page counts from 1 over the whole binder, and note counts from 0 within that page, in the
  // order the fixture wrote the notes.
  static std::pair<int, int> At(const std::string& binder, int page, int note) {
    std::vector<xdwformat::Page> pages = AllPages(ReadBinder(binder));
    const xdwformat::Annotation& a = pages[static_cast<std::size_t>(page - 1)].annotations[static_cast<std::size_t>(note)];
    return {a.x, a.y};
  }
  testsupport::TempFolder folder;
};

TEST_F(PgnAlignTest, MovesEachKindToTheReferencePlaceOnEveryOtherPage) {
  // Page 1 is the reference: its kind-1 note sits at a tenth of the page.
  std::string binder = WriteBinder(
      folder / "b.xbd",
      {Doc("一", {Page(kA4Short, kA4Long, {Note(2100, 2970, "1 / 4", kOne), Note(4200, 5940, "4", kTwo)}),
                  Page(kA4Long, kA4Short, {Note(50, 60, "memo"), Note(9000, 9000, "2 / 4", kOne),
                                           Note(9500, 9000, "4", kTwo)})}),
       Doc("二", {Page(kA4Short, kA4Long),
                  // A note too wide for the place is clamped by its own width.
                  Page(400, 29700, {Note(0, 0, "3 / 4", kOne)})})});
  // Page 3 has no notes and is skipped, while page 2's two marked notes and page 4's one marked
  // note are moved, giving 3 moved and 1 skipped.
  Outcome run = Align({binder, "1"});
  ASSERT_EQ(run.code, 0) << run.out;
  EXPECT_EQ(run.out, "■ 1 頁の位置に合わせて 3 件を移動しました（頁番号のない頁 1 件はスキップ）\n");
  EXPECT_EQ(At(binder, 1, 0), (std::pair{2100, 2970}));
  EXPECT_EQ(At(binder, 2, 0), (std::pair{50, 60}));      // not a page number
  EXPECT_EQ(At(binder, 2, 1), (std::pair{2970, 2100}));  // 0.1 of 29700 x 21000
  // The kind-two note on the reference page sits at 0.2 of each side, so on page 2 it goes to 0.2
  // x 29700 and 0.2 x 21000.
  EXPECT_EQ(At(binder, 2, 2), (std::pair{5940, 4200}));
  EXPECT_EQ(At(binder, 4, 0), (std::pair{0, 2970}));  // 400 - 5 x 176 is below 0
}

TEST_F(PgnAlignTest, AKindTheReferenceLacksStaysWhereItIs) {
  std::string binder = WriteBinder(
      folder / "b.xbd",
      {Doc("一", {Page(kA4Short, kA4Long, {Note(9000, 9000, "1", kOne)}),
                  Page(kA4Short, kA4Long, {Note(100, 100, "2", kOne), Note(700, 800, "2", kTwo)}),
                  Page(kA4Short, kA4Long, {Note(300, 300, "3", kOne), Note(300, 300, "3b", kOne)})})});
  // The page argument is still accepted with spaces around it.
  Outcome run = Align({binder, " 1 "});
  ASSERT_EQ(run.code, 0);
  EXPECT_EQ(run.out, "■ 1 頁の位置に合わせて 3 件を移動しました\n");
  EXPECT_EQ(At(binder, 2, 0), (std::pair{9000, 9000}));
  // This kind-two note stays where it is, because page 1 has no note of that kind.
  EXPECT_EQ(At(binder, 2, 1), (std::pair{700, 800}));
  // Both kind-one notes on page 3 go to the same place, since every note of a kind is moved, not
  // just the first one.
  EXPECT_EQ(At(binder, 3, 0), (std::pair{9000, 9000}));
  EXPECT_EQ(At(binder, 3, 1), (std::pair{9000, 9000}));
}

TEST_F(PgnAlignTest, RefusalsComeBeforeAnyWrite) {
  std::string binder = WriteBinder(
      folder / "b.xbd", {Doc("一", {Page(kA4Short, kA4Long, {Note(9000, 9000, "1", kOne)}), Page(kA4Short, kA4Long)})});
  const std::string usage = "使い方: Folioset pgnalign <binder.xbd> <基準頁>\n";
  struct Case {
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      {{binder}, usage},
      {{binder, "x"}, usage},
      {{binder, "1.5"}, usage},
      {{binder, "0"}, "頁は 1〜2 で指定してください。\n"},
      {{binder, "3"}, "頁は 1〜2 で指定してください。\n"},
      {{binder, "-2147483648"}, "頁は 1〜2 で指定してください。\n"},
      {{binder, "2"}, "2 頁に頁番号がありません。先に「頁を振る」を実行してください。\n"},
      {{folder / "無い.xbd", "1"}, "バインダーがありません: " + (folder / "無い.xbd") + "\n"},
  };
  // The file's bytes are taken once and compared after each case.
  std::string before = xdwformat::ReadFileBytes(binder);
  for (const Case& c : cases) {
    Outcome run = Align(c.args);
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(xdwformat::ReadFileBytes(binder), before);
  }
  // Under the guard the refusals come before its backup step.
  for (const char* ref : {"3", "2"}) {
    // Page 3 is out of range and page 2 has no page numbers, and neither case may leave a .dbuk
    // backup beside the binder.
    EXPECT_EQ(RunGuarded(binder, Program::PgnAlign, {"pgnalign", binder, ref}).code, 1);
    EXPECT_FALSE(platform::FileExists(binder + ".dbuk")) << ref;
  }
}

}  // namespace
}  // namespace folioset
