/*
 * Exercises the "rotate" handler in-process on fixture binders. The handler sets one document's
 * pages to 0, 90, 180 or 270 degrees, moves ordinary notes with the drawing, re-places the
 * page-number notes on the turned sheet and rewrites each page's KORVEX_SRC tag with the new
 * angle. Pages whose tag already records the angle are not turned. Refusals, an angle that is
 * already set and failures injected through QM_XDW_FAULTS must leave the binder file byte-for-byte
 * as it was, which the tests check by comparing ReadFileBytes before and after.
 */
#include <gtest/gtest.h>

#include "folioset/commands/common/commands.h"
#include "folioset/testsupport/binder_fixture.h"
#include "folioset/testsupport/command_run.h"
#include "folioset/core/operation_error.h"
#include "platform/console.h"
#include "platform/filesystem.h"
#include "platform/system.h"
#include "standins/xdwapi/format/file_io.h"
#include "testsupport/temp_folder.h"

namespace folioset {
namespace {

using namespace fixture;

// A page tag with a drawing path, the given angle and an extra "x" field. The output names the
// document by the drawing's file name, "平面.dwg". The tests compare whole tags, so the other fields
// and their exact text must survive a rewrite.
std::string Tag(int rotate) { return R"({"dwg":"D:/図面/平面.dwg","rotate":)" + std::to_string(rotate) + R"(,"x":1.50})"; }

class RotateTest : public ::testing::Test {
 protected:
  // Clears injected faults even when an assertion ends a test early, so none reach the next test.
  void TearDown() override { platform::SetEnv("QM_XDW_FAULTS", ""); }

  // Document 2 has one A4 portrait page with a note "memo" at (1000, 2000)
  // (704 x 352) and the two page-number notes of a numbered binder.
  std::string Binder(const std::string& tag) {
    xdwformat::Page page = Page(kA4Short, kA4Long,
                                {Note(1000, 2000, "memo"), Note(9240, 27918, "2 / 2", std::string("\x01")),
                                 Note(10740, 27918, "2", std::string("\x02"))},
                                tag);
    // Document 1 is an untagged cover page that the round-trip test expects back unchanged.
    return WriteBinder(folder / "b.xbd", {Doc("表紙", Pages(1)), Doc("平面図", {page})});
  }
  Outcome Rotate(std::vector<std::string> args) {
    args.insert(args.begin(), "rotate");
    return RunHandler(Program::Rotate, args);
  }
  // `n` is 1-based, as on the command line.
  static xdwformat::Document DocOf(const std::string& binder, int n) {
    return ReadBinder(binder).documents[static_cast<std::size_t>(n - 1)];
  }
  testsupport::TempFolder folder;
};

// Ordinary notes keep their 704 × 352 box and turn about its centre. At 90 the centre (1352, 2176)
// goes to (29700 − 2176, 1352) = (27524, 1352), and less half the box that gives (27172, 1176). At
// 180 the note goes to (21000 − 1000 − 704, 29700 − 2000 − 352). Page-number notes instead go to
// the bc preset of the turned sheet: 0.44 × 29700 = 13068 and 0.94 × 21000 = 19740. The last-page
// note sits 2121 further right, which is 1500 scaled by 29700 / 21000.
TEST_F(RotateTest, EachAngleAndBackPlacesNotesOnTheDrawingAndNumbersOnTheSheet) {
  struct Case {
    int deg;
    int width, height;
    std::pair<int, int> note, number, last;
  } cases[] = {
      {90, kA4Long, kA4Short, {27172, 1176}, {13068, 19740}, {15189, 19740}},
      {180, kA4Short, kA4Long, {19296, 27348}, {9240, 27918}, {10740, 27918}},
      {270, kA4Long, kA4Short, {1824, 19472}, {13068, 19740}, {15189, 19740}},
  };
  for (const Case& c : cases) {
    std::string binder = Binder(Tag(0));
    Outcome run = Rotate({binder, "2", std::to_string(c.deg)});
    ASSERT_EQ(run.code, 0) << run.out;
    // Three notes are converted (the memo and both numbered notes) and one page is turned.
    EXPECT_EQ(run.out, "  注釈 3 件の位置を回転後の座標に変換\n■ 文書2 (平面.dwg) の回転を " + std::to_string(c.deg) +
                           "° に設定しました（1 ページを回転）\n");
    xdwformat::Document doc = DocOf(binder, 2);
    EXPECT_EQ(doc.name, "平面図");
    const xdwformat::Page& page = doc.pages[0];
    EXPECT_EQ(page.rotation, c.deg);
    EXPECT_EQ((std::pair{page.width, page.height}), (std::pair{c.width, c.height}));
    ASSERT_EQ(page.annotations.size(), 3u);
    EXPECT_EQ(TextOf(page.annotations[0]), "memo");
    EXPECT_EQ((std::pair{page.annotations[0].x, page.annotations[0].y}), c.note) << c.deg;
    EXPECT_EQ((std::pair{page.annotations[1].x, page.annotations[1].y}), c.number) << c.deg;
    EXPECT_EQ((std::pair{page.annotations[2].x, page.annotations[2].y}), c.last) << c.deg;
    EXPECT_EQ(Attribute(page.annotations[2].userAttributes, "KORVEX_PGN"), std::string("\x02"));
    // Only the rotate value changes; the dwg path and "x":1.50 come back exactly as written.
    EXPECT_EQ(Attribute(page.userAttributes, "KORVEX_SRC"), Tag(c.deg));

    // And back: everything where it was.
    ASSERT_EQ(Rotate({binder, "2", "0"}).code, 0);
    const xdwformat::Page back = DocOf(binder, 2).pages[0];
    EXPECT_EQ(back.rotation, 0);
    EXPECT_EQ((std::pair{back.annotations[0].x, back.annotations[0].y}), (std::pair{1000, 2000})) << c.deg;
    EXPECT_EQ((std::pair{back.annotations[1].x, back.annotations[1].y}), (std::pair{9240, 27918})) << c.deg;
    EXPECT_EQ(Attribute(back.userAttributes, "KORVEX_SRC"), Tag(0));
    // Document 1 is compared whole, so any change to the cover page fails here.
    EXPECT_EQ(DocOf(binder, 1), (xdwformat::Document{"表紙", Pages(1), {}}));
  }
}

// Page 1 (tag 0) is turned. Page 2 (tag 90) keeps rotation 0 and its note stays where it was. Page
// 3 has no tag and counts as needing the turn, so the message reports two pages.
TEST_F(RotateTest, OnlyPagesAwayFromTheAngleTurnAndEveryTagRecordsIt) {
  // Recorded at 0 and at 90; a page added by hand has no tag at all.
  std::string binder = WriteBinder(
      folder / "b.xbd",
      {Doc("平面図", {Page(kA4Short, kA4Long, {}, Tag(0)), Page(kA4Long, kA4Short, {Note(500, 600, "x")}, Tag(90)),
                      Page(kA4Short, kA4Long)})});
  Outcome run = Rotate({binder, "1", "90"});
  ASSERT_EQ(run.code, 0) << run.out;
  EXPECT_EQ(run.out, "■ 文書1 (平面.dwg) の回転を 90° に設定しました（2 ページを回転）\n");
  xdwformat::Document doc = DocOf(binder, 1);
  EXPECT_EQ(doc.pages[0].rotation, 90);
  EXPECT_EQ(doc.pages[1].rotation, 0);
  EXPECT_EQ((std::pair{doc.pages[1].annotations[0].x, doc.pages[1].annotations[0].y}), (std::pair{500, 600}));
  EXPECT_EQ(doc.pages[2].rotation, 90);
  EXPECT_EQ(Attribute(doc.pages[0].userAttributes, "KORVEX_SRC"), Tag(90));
  EXPECT_EQ(Attribute(doc.pages[1].userAttributes, "KORVEX_SRC"), Tag(90));
  // An untagged page gets a tag holding only the angle.
  EXPECT_EQ(Attribute(doc.pages[2].userAttributes, "KORVEX_SRC"), R"({"rotate":90})");

  // Spaces and a plus sign still read as 90, and since every tag now says 90, nothing is turned
  // and the exit code is 0.
  Outcome again = Rotate({binder, "1", " +90 "});
  EXPECT_EQ(again.code, 0);
  EXPECT_EQ(again.out, "■ 文書1 は既に 90° です。\n");
}

// Without a tag there is no drawing name, so the parentheses stay empty.
TEST_F(RotateTest, ADocumentWithoutDrawingShowsEmptyParentheses) {
  std::string binder = WriteBinder(folder / "b.xbd", {Doc("手書き", Pages(1))});
  Outcome run = Rotate({binder, "1", "180"});
  EXPECT_EQ(run.out, "■ 文書1 () の回転を 180° に設定しました（1 ページを回転）\n");
}

TEST_F(RotateTest, AnExtremeRecordedAngleTurnsByTheTrueDifference) {
  // 90 - (-2147483610) leaves 32 bits; the true difference is 180 modulo 360.
  std::string binder = WriteBinder(folder / "b.xbd", {Doc("平面図", {Page(kA4Short, kA4Long, {}, Tag(-2147483610))})});
  Outcome run = Rotate({binder, "1", "90"});
  ASSERT_EQ(run.code, 0) << run.out;
  // The page is turned by 180, and the tag records plain 90 rather than the extreme value.
  EXPECT_EQ(DocOf(binder, 1).pages[0].rotation, 180);
  EXPECT_EQ(Attribute(DocOf(binder, 1).pages[0].userAttributes, "KORVEX_SRC"), Tag(90));
}

TEST_F(RotateTest, ASnapshotThatMissesANoteStopsBeforeTheBinderIsWritten) {
  std::string binder = Binder(Tag(0));
  std::string before = xdwformat::ReadFileBytes(binder);
  // Turned without it, the page would lose the note it could not read.
  platform::SetEnv("QM_XDW_FAULTS", "XDW_GetAnnotationInformation:1:-5");
  try {
    Rotate({binder, "2", "90"});
    ADD_FAILURE() << "no error";
  } catch (const OperationError& e) {
    // rc -5 also appears as its 32-bit two's-complement hex, 0xFFFFFFFB; "p1" names the page whose
    // notes could not be read.
    EXPECT_EQ(std::string(e.what()), "XDW_GetAnnotationInformation(p1) 失敗 rc=-5 (0xFFFFFFFB)");
  }
  // A failed note read leaves the file untouched rather than saving a page with fewer notes.
  EXPECT_EQ(xdwformat::ReadFileBytes(binder), before);
}

// Usage errors cover a missing angle, a non-numeric document number and angles outside 0, 90, 180
// and 270, which includes -90 and 90.0. Document numbers outside 1..2 are refused with the valid
// range named.
TEST_F(RotateTest, RefusalsAndFailuresLeaveTheBinderAsItWas) {
  std::string binder = Binder(Tag(0));
  std::string before = xdwformat::ReadFileBytes(binder);
  const std::string usage = "使い方: Folioset rotate <binder.xbd> <文書番号> <0|90|180|270>\n";
  struct Case {
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      {{binder, "2"}, usage},
      {{binder, "x", "90"}, usage},
      {{binder, "2", "45"}, usage},
      {{binder, "2", "-90"}, usage},
      {{binder, "2", "90.0"}, usage},
      {{binder, "3", "90"}, "文書3 が見つかりません（1〜2）。\n"},
      {{binder, "0", "90"}, "文書0 が見つかりません（1〜2）。\n"},
      {{binder, "2", "0"}, "■ 文書2 は既に 0° です。\n"},
      {{folder / "無い.xbd", "1", "90"}, "バインダーがありません: " + (folder / "無い.xbd") + "\n"},
  };
  for (const Case& c : cases) {
    Outcome run = Rotate(c.args);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.code, c.out.find("既に") != std::string::npos ? 0 : 1) << c.out;
    EXPECT_EQ(xdwformat::ReadFileBytes(binder), before);
  }
}

// Each case fails at a different step before the binder is replaced: an unreadable tag, the
// document-name read, the page turn and the save of the attributes.
TEST_F(RotateTest, ErrorsBeforeTheReplacementWriteNothing) {
  struct Case {
    std::string tag;
    std::string faults;
    std::string message;
  } cases[] = {
      {"[1,2]", "", "p1 の KORVEX_SRC が JSON のオブジェクトとして読めません。"},
      {"{\"rotate\":", "", "p1 の KORVEX_SRC が JSON のオブジェクトとして読めません: "},
      // A name that cannot be read would bring the document back as "rotate_new".
      {Tag(0), "XDW_GetDocumentNameInBinderW(2):1:-5", "XDW_GetDocumentNameInBinderW(2) 失敗 rc=-5 (0xFFFFFFFB)"},
      {Tag(0), "XDW_RotatePage:1:-5", "XDW_RotatePage(p1) 失敗 rc=-5 (0xFFFFFFFB)"},
      {Tag(0), "XDW_SaveDocument:3:-5", "XDW_SaveDocument(属性) 失敗 rc=-5 (0xFFFFFFFB)"},
  };
  for (const Case& c : cases) {
    std::string binder = Binder(c.tag);
    std::string before = xdwformat::ReadFileBytes(binder);
    platform::SetEnv("QM_XDW_FAULTS", c.faults);
    std::string message = "(no error)";
    try {
      Rotate({binder, "2", "90"});
    } catch (const OperationError& e) {
      message = e.what();
    }
    // Cleared before the next case writes its binder.
    platform::SetEnv("QM_XDW_FAULTS", "");
    // Only the prefix is compared, because the truncated-JSON message continues with further
    // detail after the colon.
    EXPECT_EQ(message.substr(0, c.message.size()), c.message);
    EXPECT_EQ(xdwformat::ReadFileBytes(binder), before) << c.message;
  }
}

}  // namespace
}  // namespace folioset
