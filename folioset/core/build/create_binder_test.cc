// Creating binders from built documents and naming their documents.
#include "folioset/core/build/create_binder.h"

#include <gtest/gtest.h>

#include "folioset/testsupport/instant_patience.h"

#include "folioset/core/exit_code.h"
#include "folioset/core/guard/guarded_run.h"
#include "folioset/core/operation_error.h"
#include "folioset/core/xdw/document.h"
#include "folioset/core/xdw/xdw.h"
#include "folioset/testsupport/binder_fixture.h"
#include "folioset/testsupport/sample_binder.h"
#include "platform/console.h"
#include "platform/file.h"
#include "platform/filesystem.h"
#include "platform/path.h"
#include "standins/xdwapi/format/file_io.h"
#include "standins/xdwapi/format/one_page.h"
#include "testsupport/temp_folder.h"

namespace folioset {
namespace {

// The fixture writes test documents into a temporary folder and runs CreateBinder inside the
// guard, as a command does, keeping what the console printed.
class CreateBinderTest : public ::testing::Test {
 protected:
  // Writes a document made of `pages` copies of one page, under `name` in the temp folder, and
  // returns its path.
  std::string Doc(const std::string& name, int pages) {
    xdwformat::Content c = xdwformat::OnePageDocument(29700, 21000);
    c.document.pages.resize(std::size_t(pages), c.document.pages[0]);
    std::string path = temp_ / name;
    xdwformat::WriteFile(path, c);
    return path;
  }
  // Runs CreateBinder under the guard, as the plain build does.
  int Guarded(const std::vector<std::pair<std::string, std::string>>& docs) {
    platform::ConsoleCapture console;
    // A throw inside the body ends in ExitCode::kFailed, with an "エラー: " line printed, which the
    // refusal tests below rely on.
    int code = Program::Guarded(binder_, "build", {binder_, "m.json"}, [&] {
      Program::CreateBinder(binder_, docs);
      return ExitCode::kSuccess;
    });
    output_ = console.Text();
    return code;
  }
  // Two documents, of two pages and one page, for the drawings "A-101 平面図" and "B". "B" has one
  // character, so it is inserted through FileNamedAs's named copy.
  std::vector<std::pair<std::string, std::string>> TwoDocs() {
    return {{Doc("d1.xdw", 2), platform::CombinePath(temp_ / "図面", "A-101 平面図.dwg")},
            {Doc("d2.xdw", 1), platform::CombinePath(temp_ / "図面", "B.dwg")}};
  }

  fixture::InstantPatience patience_;  // a viewer that holds the binder is given up on at once

  ::testsupport::TempFolder temp_;
  std::string binder_ = platform::FullPath(temp_ / "book.xbd");
  std::string output_;
};

// Both names come out as intended without any warning, and the inserts are reported in list order.
TEST_F(CreateBinderTest, ANewBinderHoldsTheDocumentsInOrderNamedAfterTheirDrawings) {
  EXPECT_EQ(Guarded(TwoDocs()), 0) << output_;
  // "B" is too short to set, but inserted from a file of its name, which names it: no warning.
  EXPECT_EQ(output_, "  バインダーに挿入: A-101 平面図\n  バインダーに挿入: B\n");
  xdwformat::Binder binder = xdwformat::ReadFile(binder_)->binder;
  ASSERT_EQ(binder.documents.size(), 2u);
  EXPECT_EQ(binder.documents[0].name, "A-101 平面図");
  EXPECT_EQ(binder.documents[0].pages.size(), 2u);
  EXPECT_EQ(binder.documents[1].name, "B");
  // There is no backup, because there was no binder to replace.
  EXPECT_FALSE(platform::Exists(binder_ + ".dbuk"));
}

// A file named "é.xdw" has no path in the ANSI code page, only perhaps a short
// form that would name the document after itself: the document comes from its
// work file instead, with the warning.
TEST_F(CreateBinderTest, AOneCharacterNameOutsideTheAnsiCodePageIsWarnedAboutAndTheBinderMade) {
  // Each name is one character, so SetDocName warns before the insert line is printed. Each
  // document keeps the name its work file gave it, "d1" or "d2".
  const std::string folder = temp_ / "図面";
  EXPECT_EQ(Guarded({{Doc("d1.xdw", 1), platform::CombinePath(folder, "é.dwg")},
                     {Doc("d2.xdw", 2), platform::CombinePath(folder, "한.dwg")}}),
            0)
      << output_;
  const std::string warning = "」は短すぎるため設定できません（DocuWorks は 2 文字以上）。あとで名前を変更してください。\n";
  EXPECT_EQ(output_, "  ※ 文書名「é" + warning + "  バインダーに挿入: é\n  ※ 文書名「한" + warning +
                         "  バインダーに挿入: 한\n");
  xdwformat::Binder binder = xdwformat::ReadFile(binder_)->binder;
  ASSERT_EQ(binder.documents.size(), 2u);
  EXPECT_EQ(binder.documents[0].name, "d1");
  EXPECT_EQ(binder.documents[1].name, "d2");
  EXPECT_EQ(binder.documents[1].pages.size(), 2u);
  // No "_named" folder is made, since the ANSI check comes before CreateDirectories.
  EXPECT_FALSE(platform::Exists(temp_ / "d1_named"));
}

// With a binder already there, the guard's backup ".dbuk" holds its old bytes and the new binder
// takes its place.
TEST_F(CreateBinderTest, AnExistingBinderIsBackedUpAndReplaced) {
  fixture::MakeSampleBinder(binder_);
  const std::string before = platform::ReadAllBytes(binder_);
  EXPECT_EQ(Guarded(TwoDocs()), 0) << output_;
  EXPECT_EQ(platform::ReadAllBytes(binder_ + ".dbuk"), before);
  EXPECT_EQ(xdwformat::ReadFile(binder_)->binder.documents.size(), 2u);
}

// A handle that shares only reading makes the binder count as held open, so the command fails
// before any backup or ".dbuk-run" file appears and the binder keeps its bytes.
TEST_F(CreateBinderTest, ABinderHeldOpenElsewhereIsRefusedBeforeTheBackup) {
  fixture::MakeSampleBinder(binder_);
  const std::string before = platform::ReadAllBytes(binder_);
  {
    platform::File viewer = platform::File::Open(binder_, platform::Access::Read, platform::Share::Read,
                                                 platform::Disposition::OpenExisting);
    EXPECT_EQ(Guarded(TwoDocs()), ExitCode::kFailed);
  }
  EXPECT_EQ(output_, "エラー: 「book.xbd」を閉じてください（DocuWorks などで開かれています）。\n");
  EXPECT_FALSE(platform::Exists(binder_ + ".dbuk"));
  EXPECT_FALSE(platform::Exists(binder_ + ".dbuk-run"));
  EXPECT_EQ(platform::ReadAllBytes(binder_), before);
}

TEST_F(CreateBinderTest, AFileThatIsNotABinderIsNeverReplaced) {
  // A drawing-like file, a JSON file and an empty file: none of them opens as a binder, so each is
  // refused and left untouched, with no backup.
  for (const std::string& bytes : {std::string("QMDWG 1\n"), std::string("{\"dwg\":null}"), std::string()}) {
    platform::WriteAllBytes(binder_, bytes);
    EXPECT_EQ(Guarded(TwoDocs()), ExitCode::kFailed);
    EXPECT_EQ(output_, "エラー: DocuWorks のバインダーではないファイルがあるため、置き換えません: " + binder_ + "\n");
    EXPECT_EQ(platform::ReadAllBytes(binder_), bytes);
    EXPECT_FALSE(platform::Exists(binder_ + ".dbuk"));
  }
}

// The second document's file is missing, so FileNamedAs passes it on unchanged. The insert then
// fails, and its label names the document "B".
TEST_F(CreateBinderTest, AFailedInsertFailsWithItsLabel) {
  auto docs = TwoDocs();
  docs[1].first = temp_ / "missing.xdw";
  EXPECT_EQ(Guarded(docs), ExitCode::kFailed);
  EXPECT_NE(output_.find("エラー: XDW_InsertDocumentToBinder(B) 失敗 rc="), std::string::npos) << output_;
  EXPECT_FALSE(platform::Exists(binder_)) << "the guard deletes the binder its command created";
}

// Names of two or more characters are set, counting characters rather than UTF-16 units. An empty
// name leaves the sample's "平面図" as it is, and a one-character name warns and leaves it too.
TEST(SetDocName, NamesOfTwoCharactersOrMoreAreSetShorterOnesWarnedAboutOrLeftAlone) {
  ::testsupport::TempFolder temp;
  const std::string binder = fixture::MakeSampleBinder(temp / "book.xbd");
  struct Case {
    std::string name, expectedName, output;
  } cases[] = {
      {"AB", "AB", ""},
      {"平面", "平面", ""},
      {"𠮷", "𠮷", ""},  // one character, two UTF-16 units
      {"", "平面図", ""},
      {"A", "平面図", "  ※ 文書名「A」は短すぎるため設定できません（DocuWorks は 2 文字以上）。あとで名前を変更してください。\n"},
      {"図", "平面図", "  ※ 文書名「図」は短すぎるため設定できません（DocuWorks は 2 文字以上）。あとで名前を変更してください。\n"},
  };
  // Each case starts from a freshly written sample binder, so that no earlier case's name carries
  // over.
  for (const Case& c : cases) {
    fixture::MakeSampleBinder(binder);
    Xdw::Document handle = Xdw::Document::Open(binder, /*write=*/true);
    platform::ConsoleCapture console;
    Program::SetDocName(handle.Get(), 1, c.name, "label");
    EXPECT_EQ(console.Text(), c.output) << c.name;
    EXPECT_EQ(Xdw::GetDocName(handle.Get(), 1, Program::FailedRead::Throws), c.expectedName) << c.name;
  }
  // A name the document carries already, from the file it was inserted from,
  // is no reason for the warning; one that differs in letter case is.
  fixture::WriteBinder(binder, fixture::Docs({fixture::FixtureDoc{"A", {fixture::FixturePage{}}},
                                             fixture::FixtureDoc{"a", {fixture::FixturePage{}}}}));
  {
    Xdw::Document handle = Xdw::Document::Open(binder, /*write=*/true);
    platform::ConsoleCapture console;
    // Document 1 already carries "A", so there is no warning. Document 2 carries "a", which does
    // not equal "A", so the warning prints once and its name stays "a".
    Program::SetDocName(handle.Get(), 1, "A", "label");
    Program::SetDocName(handle.Get(), 2, "A", "label");
    EXPECT_EQ(console.Text(),
              "  ※ 文書名「A」は短すぎるため設定できません（DocuWorks は 2 文字以上）。あとで名前を変更してください。\n");
    EXPECT_EQ(Xdw::GetDocName(handle.Get(), 2, Program::FailedRead::Throws), "a");
  }
  Xdw::Document handle = Xdw::Document::Open(binder, /*write=*/true);
  try {
    // Position 9 does not exist, so the name passes the length check but the set call fails, and
    // the thrown error begins with the label given.
    Program::SetDocName(handle.Get(), 9, "AB", "名前を付ける");
    ADD_FAILURE() << "no such document";
  } catch (const OperationError& e) {
    EXPECT_EQ(std::string(e.what()).rfind("名前を付ける 失敗 rc=", 0), 0u) << e.what();
  }
}

}  // namespace
}  // namespace folioset
