/*
 * Runs the pagenum handler in-process on fixture binders and reads the results back with the
 * xdwformat reader. The cases cover the default notes and stored settings, and how each option
 * shapes text, place and font. They also cover how a later run keeps the positions of earlier
 * notes, removal, and refusals that must leave the file byte-identical. The rest check a backup
 * made only on success under the guard, the stored binder shape going stale, the largest numbers
 * that fit, and failed reads injected through QM_XDW_FAULTS.
 */
#include <gtest/gtest.h>

#include "folioset/commands/common/commands.h"
#include "folioset/testsupport/binder_fixture.h"
#include "folioset/testsupport/command_run.h"
#include "folioset/core/operation_error.h"
#include "folioset/core/tags/binder_shape.h"
#include "folioset/core/xdw/document.h"
#include "platform/ansi.h"
#include "platform/filesystem.h"
#include "platform/system.h"
#include "standins/xdwapi/format/file_io.h"
#include "testsupport/temp_folder.h"

namespace folioset {
namespace {

using namespace fixture;

// Where the default preset puts the notes on an A4 portrait page.
constexpr int kBcX = 9240, kBcY = 27918, kLastX = 9240 + 1500;

class PageNumTest : public ::testing::Test {
 protected:
  // Clears injected faults even when a test stops early, so they cannot affect the next one.
  void TearDown() override { platform::SetEnv("QM_XDW_FAULTS", ""); }

  // Twelve A4 portrait pages in three documents of 5, 4 and 3 pages.
  std::string Twelve(std::vector<xdwformat::Annotation> onFirstPage = {}) {
    // Only the first page of the first document can be given notes, for the tests of inherited
    // positions.
    std::vector<xdwformat::Page> first = Pages(5);
    first[0].annotations = std::move(onFirstPage);
    return WriteBinder(folder / "b.xbd", {Doc("表紙", first), Doc("平面図", Pages(4)), Doc("立面", Pages(3))});
  }
  Outcome PageNum(const std::string& binder, std::vector<std::string> options = {}) {
    std::vector<std::string> args{"pagenum", binder};
    args.insert(args.end(), options.begin(), options.end());
    return RunHandler(Program::PageNum, args);
  }
  // The numbered notes of binder page `page` (1-based).
  static std::vector<xdwformat::Annotation> Notes(const std::string& binder, int page) {
    // `page` counts across all documents, so page 6 is the first page of 平面図.
    return AllPages(ReadBinder(binder))[static_cast<std::size_t>(page - 1)].annotations;
  }
  static std::optional<std::string> Settings(const std::string& binder) {
    // The binder-level settings JSON, or nothing when the attribute is absent.
    return Attribute(ReadBinder(binder).userAttributes, "KORVEX_PGN_CFG");
  }
  testsupport::TempFolder folder;
};

// Returns -1 when the note has no such attribute, a value none of the checks expects.
std::int32_t IntOf(const xdwformat::Annotation& a, const std::string& name) {
  for (const auto& attribute : a.attributes)
    if (attribute.name == name) return attribute.integer;
  return -1;
}

TEST_F(PageNumTest, NumbersEveryPageWithTwoMarkedNotesAndStoresTheSettings) {
  std::string binder = Twelve();
  Outcome run = PageNum(binder);
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.out, "■ 12 頁に頁番号と最終頁番号を振りました（計 24 件、開始頁 1、開始番号 1）\n");
  for (int page : {1, 3, 12}) {
    std::vector<xdwformat::Annotation> notes = Notes(binder, page);
    ASSERT_EQ(notes.size(), 2u) << page;
    EXPECT_EQ(TextOf(notes[0]), std::to_string(page) + " / 12");
    EXPECT_EQ(TextOf(notes[1]), "12");
    EXPECT_EQ(Attribute(notes[0].userAttributes, "KORVEX_PGN"), std::string("\x01"));
    EXPECT_EQ(Attribute(notes[1].userAttributes, "KORVEX_PGN"), std::string("\x02"));
    // 9240 = 21000 × 0.44 and 27918 = 29700 × 0.94, the bc fractions set in ReadOptions; the
    // last-page note stands 1500 to the right.
    EXPECT_EQ((std::pair{notes[0].x, notes[0].y}), (std::pair{kBcX, kBcY}));
    EXPECT_EQ((std::pair{notes[1].x, notes[1].y}), (std::pair{kLastX, kBcY}));
    // The attributes in the order they were set.
    std::vector<std::string> names;
    for (const auto& attribute : notes[0].attributes) names.push_back(attribute.name);
    EXPECT_EQ(names, (std::vector<std::string>{"%Text", "%FontName", "%FontSize", "%FontStyle", "%BackColor"}));
    EXPECT_EQ(TextOf(notes[1], "%FontName"), *platform::ToAnsi("ＭＳ ゴシック"));
    // 7 pt is stored in tenths as 70.
    EXPECT_EQ(IntOf(notes[1], "%FontSize"), 70);
    EXPECT_EQ(IntOf(notes[1], "%FontStyle"), 0);
    EXPECT_EQ(IntOf(notes[1], "%BackColor"), 0x010101);
  }
  EXPECT_EQ(Settings(binder),
            R"({"format":"# / ##","startPage":1,"startNum":1,"sizePt":7,"bold":false,"pos":"bc",)"
            R"("font":"ＭＳ ゴシック","shape":"2:表紙:5|3:平面図:4|2:立面:3"})");
  // The stored shape must equal what BinderShape reports for the saved binder, read here in the
  // non-throwing mode.
  Xdw::Document reading = Xdw::Document::Open(binder, false);
  const std::string shape = Program::BinderShape(reading.Get(), Program::FailedRead::ReadsAsNone);
  EXPECT_NE(Settings(binder)->find("\"shape\":\"" + shape + "\"}"), std::string::npos);
}

// One option set, and what it should produce on one page of Twelve().
struct OptionCase {
  std::vector<std::string> options;
  int page;                  // a page to look at
  std::string text;          // its page-number text, "" for no notes
  std::string last;          // its last-page text
  int x, y;                  // where its page-number note stands
  int fontSize, fontStyle;
  std::string font;
  std::string pos;           // as stored
};

TEST_F(PageNumTest, OptionsShapeTextPlaceAndFont) {
  // Traced through ReadOptions and AddNumbers: start page 3 with number 10 gives a last number of
  // 12 − 3 + 10 = 19, and "###" becomes "12#" and then "123". "--size" with no value keeps 7, and
  // "--format --bold" uses "--bold" both as the format and as the flag. The first of two --size
  // values wins, and "BR" matches no preset but is stored as typed. " +5 " is read as 5, so the
  // last number is 16.
  const OptionCase cases[] = {
      {{"--start-page", "3", "--start-num", "10"}, 3, "10 / 19", "19", kBcX, kBcY, 70, 0, "ＭＳ ゴシック", "bc"},
      {{"--start-page", "3", "--start-num", "10"}, 12, "19 / 19", "19", kBcX, kBcY, 70, 0, "ＭＳ ゴシック", "bc"},
      {{"--start-page", "3", "--start-num", "10"}, 2, "", "", 0, 0, 0, 0, "", "bc"},
      {{"--start-page", "12"}, 12, "1 / 1", "1", kBcX, kBcY, 70, 0, "ＭＳ ゴシック", "bc"},  // the last page alone
      {{"--format", "###"}, 3, "123", "12", kBcX, kBcY, 70, 0, "ＭＳ ゴシック", "bc"},
      {{"--format", "#/#"}, 3, "3/3", "12", kBcX, kBcY, 70, 0, "ＭＳ ゴシック", "bc"},
      {{"--format", "図面"}, 7, "図面", "12", kBcX, kBcY, 70, 0, "ＭＳ ゴシック", "bc"},
      {{"--format", "-#-", "--start-num", " +5 "}, 1, "-5-", "16", kBcX, kBcY, 70, 0, "ＭＳ ゴシック", "bc"},
      {{"--pos", "br"}, 4, "4 / 12", "12", 17220, kBcY, 70, 0, "ＭＳ ゴシック", "br"},
      {{"--pos", "tr"}, 4, "4 / 12", "12", 17220, 594, 70, 0, "ＭＳ ゴシック", "tr"},
      {{"--pos", "BR"}, 4, "4 / 12", "12", kBcX, kBcY, 70, 0, "ＭＳ ゴシック", "BR"},
      {{"--size"}, 4, "4 / 12", "12", kBcX, kBcY, 70, 0, "ＭＳ ゴシック", "bc"},
      {{"--format", "--bold"}, 4, "--bold", "12", kBcX, kBcY, 70, 2, "ＭＳ ゴシック", "bc"},
      {{"--size", "12", "--font", "Arial", "--size", "99"}, 4, "4 / 12", "12", kBcX, kBcY, 120, 0, "Arial", "bc"},
  };
  for (const OptionCase& c : cases) {
    std::string binder = Twelve();
    Outcome run = PageNum(binder, c.options);
    ASSERT_EQ(run.code, 0) << run.out;
    std::vector<xdwformat::Annotation> notes = Notes(binder, c.page);
    if (c.text.empty()) {
      // Pages before the start page get no notes at all.
      EXPECT_TRUE(notes.empty()) << c.options[0];
      continue;
    }
    ASSERT_EQ(notes.size(), 2u);
    // The texts are compared after conversion by platform::ToAnsi; the last-page text is digits
    // only.
    EXPECT_EQ(TextOf(notes[0]), *platform::ToAnsi(c.text)) << c.options[0];
    EXPECT_EQ(TextOf(notes[1]), c.last) << c.options[0];
    EXPECT_EQ((std::pair{notes[0].x, notes[0].y}), (std::pair{c.x, c.y})) << c.options[0];
    // In every case here the last-page note stands 1500 right of the page-number note.
    EXPECT_EQ(notes[1].x, c.x + 1500);
    EXPECT_EQ(IntOf(notes[0], "%FontSize"), c.fontSize) << c.options[0];
    EXPECT_EQ(IntOf(notes[0], "%FontStyle"), c.fontStyle) << c.options[0];
    EXPECT_EQ(TextOf(notes[0], "%FontName"), *platform::ToAnsi(c.font)) << c.options[0];
    EXPECT_NE(Settings(binder)->find("\"pos\":\"" + c.pos + "\""), std::string::npos) << *Settings(binder);
  }
}

// The first run starts at page 2, so page 1's three marked notes are removed and not replaced,
// leaving only the unmarked memo. The second run then finds two notes on each of pages 2–12, 22 in
// all. Page 5's hand-moved pair keeps its places, with the far note clamped to 21000 − 500 and
// 29700 − 500. Page 1 has nothing remembered and falls back to the preset.
TEST_F(PageNumTest, ALaterRunKeepsWhereEarlierNumbersStood) {
  // Page 1 carries notes of an earlier run that somebody moved, two of kind 1
  // (the first wins) and one beyond the page's edges.
  std::string binder = Twelve({Note(100, 200, "old", std::string("\x01")), Note(300, 400, "dup", std::string("\x01")),
                               Note(20000, 29000, "12", std::string("\x02")), Note(50, 60, "memo")});
  {
    xdwformat::Content c = *xdwformat::ReadFile(binder);
    c.binder.documents[0].pages[0].annotations[2].x = 25000;  // beyond an A4 page's width
    xdwformat::WriteFile(binder, c);
  }
  Outcome first = PageNum(binder, {"--start-page", "2"});
  ASSERT_EQ(first.code, 0);
  EXPECT_EQ(first.out,
            "  以前の頁番号 3 件を削除（位置は引き継ぎ）\n"
            "■ 11 頁に頁番号と最終頁番号を振りました（計 22 件、開始頁 2、開始番号 1）\n");
  std::vector<xdwformat::Annotation> page1 = Notes(binder, 1);
  ASSERT_EQ(page1.size(), 1u);  // only the plain note stays
  EXPECT_EQ(TextOf(page1[0]), "memo");

  // Move page 5's notes by hand, then number from page 1.
  {
    xdwformat::Content c = *xdwformat::ReadFile(binder);
    auto& notes = c.binder.documents[0].pages[4].annotations;
    notes[0].x = 700, notes[0].y = 800;
    notes[1].x = 40000, notes[1].y = 40000;
    xdwformat::WriteFile(binder, c);
  }
  Outcome second = PageNum(binder);
  ASSERT_EQ(second.code, 0);
  EXPECT_EQ(second.out.substr(0, second.out.find('\n')), "  以前の頁番号 22 件を削除（位置は引き継ぎ）");
  for (int page = 1; page <= 12; ++page) {
    std::vector<xdwformat::Annotation> notes = Notes(binder, page);
    std::size_t numbered = 0;
    for (const auto& n : notes) numbered += Attribute(n.userAttributes, "KORVEX_PGN").has_value();
    EXPECT_EQ(numbered, 2u) << page;
  }
  std::vector<xdwformat::Annotation> page5 = Notes(binder, 5);
  EXPECT_EQ((std::pair{page5[0].x, page5[0].y}), (std::pair{700, 800}));
  EXPECT_EQ((std::pair{page5[1].x, page5[1].y}), (std::pair{21000 - 500, 29700 - 500}));  // clamped
  std::vector<xdwformat::Annotation> page1Again = Notes(binder, 1);
  ASSERT_EQ(page1Again.size(), 3u);
  // Index 0 is the memo that survived the first run; the new page-number note follows it.
  EXPECT_EQ((std::pair{page1Again[1].x, page1Again[1].y}), (std::pair{kBcX, kBcY}));  // none kept: preset
}

// Page 1 is 400 × 300. Its preset point (176, 282) and last-page x of 1676 exceed the limits 400 −
// 500 and 300 − 500, so both notes land at (0, 0). Page 2 has two page-number notes, so the first,
// at (100, 200), is kept; it has no last-page note, so that note uses the preset.
TEST_F(PageNumTest, FirstOfAKindWinsAndNarrowPagesClampToZero) {
  std::string binder = WriteBinder(
      folder / "b.xbd",
      {Doc("細い", {Page(400, 300),
                    Page(kA4Short, kA4Long,
                         {Note(100, 200, "a", std::string("\x01")), Note(300, 400, "b", std::string("\x01"))})})});
  ASSERT_EQ(PageNum(binder).code, 0);
  std::vector<xdwformat::Annotation> narrow = Notes(binder, 1);
  ASSERT_EQ(narrow.size(), 2u);
  EXPECT_EQ((std::pair{narrow[0].x, narrow[0].y}), (std::pair{0, 0}));
  EXPECT_EQ((std::pair{narrow[1].x, narrow[1].y}), (std::pair{0, 0}));
  std::vector<xdwformat::Annotation> second = Notes(binder, 2);
  ASSERT_EQ(second.size(), 2u);
  EXPECT_EQ((std::pair{second[0].x, second[0].y}), (std::pair{100, 200}));
  EXPECT_EQ((std::pair{second[1].x, second[1].y}), (std::pair{kLastX, kBcY}));
}

TEST_F(PageNumTest, RemoveTakesTheNumbersAwayAndStoresNoShape) {
  std::string binder = Twelve();
  ASSERT_EQ(PageNum(binder).code, 0);
  // --remove skips the page-count checks, so a start page of 99 is accepted and stored, with shape
  // null.
  Outcome removed = PageNum(binder, {"--remove", "--start-page", "99"});
  EXPECT_EQ(removed.code, 0);
  EXPECT_EQ(removed.out, "  以前の頁番号 24 件を削除（位置は引き継ぎ）\n■ 頁番号を削除しました\n");
  for (int page = 1; page <= 12; ++page) EXPECT_TRUE(Notes(binder, page).empty()) << page;
  EXPECT_EQ(Settings(binder),
            R"({"format":"# / ##","startPage":99,"startNum":1,"sizePt":7,"bold":false,"pos":"bc",)"
            R"("font":"ＭＳ ゴシック","shape":null})");

  // With nothing left to remove, the count line is not printed, but the run still succeeds.
  Outcome again = PageNum(binder, {"--remove"});
  EXPECT_EQ(again.code, 0);
  EXPECT_EQ(again.out, "■ 頁番号を削除しました\n");

  // Even a binder with no documents accepts --remove and gets the settings attribute.
  std::string empty = WriteBinder(folder / "empty.xbd", {});
  EXPECT_EQ(PageNum(empty, {"--remove"}).code, 0);
  EXPECT_NE(Settings(empty), std::nullopt);
}

// Traced through ReadOptions and FitsTheBinder: 2147483648 does not fit 32 bits and gets the same
// message as a value below 1. 214748365 × 10 exceeds INT32_MAX, whose tenth is 214748364. Start
// number 2147483637 plus the 11 pages after page 1 exceeds INT32_MAX by one. The last case stops
// at the zero size, and a size below 1 is refused even with --remove.
TEST_F(PageNumTest, RefusalsLeaveTheBinderAsItWas) {
  struct Case {
    std::vector<std::string> options;
    std::string out;
  } cases[] = {
      {{"--start-page", "13"}, "開始頁 13 はページ数 12 を超えています。1〜12 で指定してください。\n"},
      {{"--start-page", "0"}, "開始頁 (--start-page) は 1 以上の整数で指定してください（指定: 0）。\n"},
      {{"--start-num", "x"}, "開始番号 (--start-num) は 1 以上の整数で指定してください（指定: x）。\n"},
      {{"--size", "-3", "--remove"}, "文字の大きさ (--size) は 1 以上の整数で指定してください（指定: -3）。\n"},
      {{"--size", "2147483648"}, "文字の大きさ (--size) は 1 以上の整数で指定してください（指定: 2147483648）。\n"},
      // Values whose results leave 32 bits: the size in tenths, the last number.
      {{"--size", "214748365"}, "文字の大きさ (--size) は 1〜214748364 の整数で指定してください（指定: 214748365）。\n"},
      {{"--start-num", "2147483637"},
       "開始番号 (--start-num) は 1〜2147483636 の整数で指定してください（指定: 2147483637）。\n"},
      {{"--start-page", "12", "--start-num", "2147483647", "--size", "0"},
       "文字の大きさ (--size) は 1 以上の整数で指定してください（指定: 0）。\n"},
  };
  std::string binder = Twelve();
  std::string before = xdwformat::ReadFileBytes(binder);
  for (const Case& c : cases) {
    Outcome run = PageNum(binder, c.options);
    EXPECT_EQ(run.code, 1) << c.options[0];
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(xdwformat::ReadFileBytes(binder), before) << c.options[0];
  }
  std::string none = WriteBinder(folder / "none.xbd", {});
  // With no pages, start page 1 already exceeds the count, so the range reads 1〜0.
  EXPECT_EQ(PageNum(none).out, "開始頁 1 はページ数 0 を超えています。1〜0 で指定してください。\n");
  std::string missing = folder / "無い.xbd";
  EXPECT_EQ(PageNum(missing).out, "バインダーがありません: " + missing + "\n");
}

// Both refusals come from FitsTheBinder, which runs before the binder is opened for writing; a
// backup appears only after a run that succeeds.
TEST_F(PageNumTest, UnderTheGuardARefusalMakesNoBackupAndASuccessDoes) {
  std::string binder = Twelve();
  auto guarded = [&](const std::vector<std::string>& args) { return RunGuarded(binder, Program::PageNum, args).code; };
  for (const std::vector<std::string>& refused :
       {std::vector<std::string>{"pagenum", binder, "--start-page", "13"},
        std::vector<std::string>{"pagenum", binder, "--size", "214748365"}}) {
    EXPECT_EQ(guarded(refused), 1);
    EXPECT_FALSE(platform::FileExists(binder + ".dbuk")) << refused[2];
    EXPECT_FALSE(platform::FileExists(binder + ".dbuk-run"));
  }
  EXPECT_EQ(guarded({"pagenum", binder}), 0);
  EXPECT_TRUE(platform::FileExists(binder + ".dbuk"));
}

// Swapping two documents without renumbering is enough to make the stored shape differ from the
// one read now.
TEST_F(PageNumTest, TheStoredShapeNoLongerMatchesOnceDocumentsMove) {
  std::string binder = Twelve();
  ASSERT_EQ(PageNum(binder).code, 0);
  auto shapeNow = [&] {
    Xdw::Document reading = Xdw::Document::Open(binder, false);
    return Program::BinderShape(reading.Get(), Program::FailedRead::ReadsAsNone);
  };
  const std::string stored = "\"shape\":\"" + shapeNow() + "\"}";
  EXPECT_NE(Settings(binder)->find(stored), std::string::npos);
  xdwformat::Content c = *xdwformat::ReadFile(binder);
  std::swap(c.binder.documents[1], c.binder.documents[2]);  // as "order" leaves it
  xdwformat::WriteFile(binder, c);
  EXPECT_EQ(Settings(binder)->find("\"shape\":\"" + shapeNow() + "\"}"), std::string::npos);
}

TEST_F(PageNumTest, TheLargestNumbersThatFitAreWritten) {
  std::string binder = Twelve();
  // 12 − 1 + 2147483636 = 2147483647, exactly INT32_MAX, so page 12 shows it as both numbers.
  ASSERT_EQ(PageNum(binder, {"--start-num", "2147483636", "--start-page", "1"}).code, 0);
  EXPECT_EQ(TextOf(Notes(binder, 12)[0]), "2147483647 / 2147483647");
}

// A page whose notes cannot be read while it is renumbered must not pass for a
// page without numbers: that would leave the old pair beside the new one.
TEST_F(PageNumTest, ANoteReadThatFailsStopsTheRunInsteadOfNumberingTwice) {
  std::string binder = Twelve();
  ASSERT_EQ(PageNum(binder).code, 0);
  const std::string numbered = platform::ReadAllBytes(binder);
  for (const char* call : {"XDW_GetAnnotationInformation", "XDW_GetPageInformation"}) {
    // Each pass restores the numbered binder and injects a -1 failure, with n running from 1 to 60
    // in the fault spec for each of the two calls.
    for (int n = 1; n <= 60; ++n) {
      platform::WriteAllBytes(binder, numbered);
      platform::SetEnv("QM_XDW_FAULTS", std::string(call) + ":" + std::to_string(n) + ":-1");
      std::string failure;
      try {
        PageNum(binder);
      } catch (const OperationError& e) {
        failure = e.what();  // unsaved: the guard would report it and roll back
      }
      platform::SetEnv("QM_XDW_FAULTS", "");
      // Whether the run threw or finished, a page with more than its two notes would mean old
      // numbers were kept beside new ones.
      for (int page = 1; page <= 12; ++page)
        EXPECT_LE(Notes(binder, page).size(), 2u) << call << " #" << n << " page " << page << ": " << failure;
    }
  }
}

}  // namespace
}  // namespace folioset
