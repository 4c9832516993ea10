/*
 * Tests "remove" and "rename" on a five-document binder, where each document has one tagged page
 * that points at the same A.dwg with layouts L1 to L5. Remove is checked to close the gap and
 * clear the cache folders on both sides of the deleted document. Rename is checked to store names
 * exactly as typed while showing control and direction-override characters in a visible form. It
 * is also checked to stop, with the binder and older backup untouched, when the API refuses a
 * name. Faults are injected through the QM_XDW_FAULTS environment variable.
 */
#include <gtest/gtest.h>

#include "folioset/testsupport/binder_fixture.h"
#include "folioset/testsupport/command_run.h"
#include "folioset/core/cache/built_cache.h"
#include "platform/filesystem.h"
#include "platform/system.h"
#include "testsupport/temp_folder.h"

namespace folioset {
namespace {

using fixture::FixtureDoc;
using fixture::kAnyDigest;
using fixture::TagBytes;

class RemoveRenameTest : public ::testing::Test {
 protected:
  RemoveRenameTest() {
    platform::WriteAllBytes(temp / "A.dwg", "QMDWG 1\n");
    for (int d = 1; d <= 5; ++d)
      docs.push_back(FixtureDoc{
          "文書" + std::to_string(d),
          {{TagBytes(
              {.dwg = temp / "A.dwg", .layout = "L" + std::to_string(d), .digest = kAnyDigest, .mode = "rel"})}}});
    fixture::WriteBinder(binder, fixture::Docs(docs));
  }
  // Clearing the fault setting after each test keeps an injected API failure from reaching later
  // tests.
  void TearDown() override { platform::SetEnv("QM_XDW_FAULTS", ""); }
  testsupport::TempFolder temp;
  std::string binder = temp / "b.xbd";
  std::vector<FixtureDoc> docs;
};

TEST_F(RemoveRenameTest, RemoveClosesTheGapAndDropsTheWholeCache) {
  const xdwformat::Binder before = fixture::ReadBinder(binder);
  // The two cache folders sit on either side of the removed document 2, and both must be gone
  // afterwards.
  for (int d : {1, 4}) platform::CreateDirectories(BuiltCache::DirFor(binder, d));
  // The number is given with a leading plus sign, and it must still be taken as document 2.
  fixture::Outcome r = fixture::RunMain({"remove", binder, "+2"});
  ASSERT_EQ(r.code, 0) << r.out;
  // After removal, verification must report 4 documents and 4 pages.
  EXPECT_NE(r.out.find("■ 文書2 を削除しました\n\n■ 検証: b.xbd\n  種別=バインダー  内部文書数=4  総ページ数=4\n"),
            std::string::npos)
      << r.out;
  // The expected result is the original list with index 1 erased, so the remaining documents keep
  // their order and content.
  std::vector<xdwformat::Document> expected = before.documents;
  expected.erase(expected.begin() + 1);
  EXPECT_EQ(fixture::ReadBinder(binder).documents, expected);
  for (int d : {1, 4}) EXPECT_FALSE(platform::Exists(BuiltCache::DirFor(binder, d)));
}

// Stored as typed, and shown as every name is: a control character or an
// override that would make the line read otherwise is made visible.
TEST_F(RemoveRenameTest, RenameTakesTheNameAsTyped) {
  const std::string cached = BuiltCache::DirFor(binder, 3);
  platform::CreateDirectories(cached);
  // Each pair is (typed, shown). Leading and full-width spaces are kept. U+202E and the isolates
  // U+2067/U+2069 show as U+FFFD. ESC shows as the visible ␛ symbol.
  const std::pair<std::string, std::string> names[] = {
      {" A", " A"},
      {"新しい名前", "新しい名前"},
      {"全角　空白", "全角　空白"},
      {"図面\u202Efdp.exe", "図面\uFFFDfdp.exe"},
      {"\u2067A-101\u2069", "\uFFFDA-101\uFFFD"},
      {"a\x1B[2Jb", "a␛[2Jb"},
  };
  for (const auto& [name, shown] : names) {
    fixture::Outcome r = fixture::RunMain({"rename", binder, "3", name});
    ASSERT_EQ(r.code, 0) << r.out;
    EXPECT_EQ(r.out, "  更新前の控えを作りました: b.xbd.dbuk\n■ 文書3 の名前を「" + shown + "」に変更しました\n");
    EXPECT_EQ(fixture::ReadBinder(binder).documents[2].name, name);
  }
  // Renaming document 3 leaves its cache folder in place.
  EXPECT_TRUE(platform::Exists(cached));
  // A name made of U+202E alone is a single UTF-16 unit, below the 2-unit minimum, and the message
  // shows it as U+FFFD.
  fixture::Outcome r = fixture::RunMain({"rename", binder, "3", "\u202E"});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out, "文書名「\uFFFD」は短すぎます。2 文字以上で指定してください（DocuWorks の制限です）。\n");
}

// Names are measured as DocuWorks measures them, in UTF-16 units, and a name
// that the API refuses all the same stops "rename" before the backup step.
TEST_F(RemoveRenameTest, RenameNeverTradesTheOlderBackupForAName) {
  platform::WriteAllBytes(binder + ".dbuk", "older backup");
  // 𠮷 is one character but two UTF-16 units, so it meets the minimum; with --keep-backup no backup
  // line is printed.
  fixture::Outcome r = fixture::RunMain({"rename", binder, "2", "𠮷", "--keep-backup"});
  ASSERT_EQ(r.code, 0) << r.out;
  EXPECT_EQ(r.out, "■ 文書2 の名前を「𠮷」に変更しました\n");
  EXPECT_EQ(fixture::ReadBinder(binder).documents[1].name, "𠮷");
  EXPECT_EQ(platform::ReadAllBytes(binder + ".dbuk"), "older backup");

  const std::string before = platform::ReadAllBytes(binder);
  // The fault setting makes the name-setting call fail, so a name long enough by length is still
  // refused.
  platform::SetEnv("QM_XDW_FAULTS", "XDW_SetDocumentNameInBinderW:1:-2147024809");  // invalid argument
  r = fixture::RunMain({"rename", binder, "3", "新しい名前"});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out, "文書名「新しい名前」は短すぎます。2 文字以上で指定してください（DocuWorks の制限です）。\n");
  // Both the binder and the older backup are byte-identical, because the refusal comes from the
  // trial handle that closes unsaved.
  EXPECT_EQ(platform::ReadAllBytes(binder), before);
  EXPECT_EQ(platform::ReadAllBytes(binder + ".dbuk"), "older backup");
}

}  // namespace
}  // namespace folioset
