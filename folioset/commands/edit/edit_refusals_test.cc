// Every refusal of the binder edits that print nothing: the message, the exit
// code, and the binder and its older backup byte for byte as they were (a
// refusal must never pass the write-open, which would replace the backup).
#include <gtest/gtest.h>

#include "folioset/testsupport/binder_fixture.h"
#include "folioset/testsupport/command_run.h"
#include "platform/filesystem.h"
#include "platform/path.h"
#include "testsupport/temp_folder.h"
#ifndef _WIN32
#include "testsupport/unread_fifo.h"
#endif

namespace folioset {
namespace {

using fixture::FixtureDoc;
using fixture::kAnyDigest;
using fixture::TagBytes;

// Fixture with two binders, each given a "older backup" file beside it so every case can check
// that neither binder nor its backup changed.
class EditRefusals : public ::testing::Test {
 protected:
  // Document 1 has a second page whose tag is the JSON array "[1]", so relink and pathmode over
  // document 1 reach the "p2 ... is not an object" refusal. Document 2 has no tag, so it counts as
  // unmanaged. The one-document binder lets remove refuse to empty a binder.
  EditRefusals() {
    platform::CreateDirectories(temp / "dwg");
    platform::WriteAllBytes(temp / "dwg/A.dwg", "QMDWG 1\n");
    platform::WriteAllBytes(temp / "dwg/B.dwg", "QMDWG 1\n");
    // new.dwg is the relink target D: it exists, so relink gets past the missing-drawing check to
    // the later refusals.
    platform::WriteAllBytes(temp / "new.dwg", "QMDWG 1\n");
    fixture::WriteBinder(
        binder,
        fixture::Docs({
            FixtureDoc{"平面図",
                       {{TagBytes({.dwg = temp / "dwg/A.dwg", .layout = "L1", .digest = kAnyDigest, .mode = "rel"})},
                        {"[1]"}}},                 // a tag that is no object
            FixtureDoc{"手動", {{std::nullopt}}},  // added by hand
            FixtureDoc{"立面図",
                       {{TagBytes({.dwg = temp / "dwg/B.dwg", .layout = "L1", .digest = kAnyDigest, .mode = "rel"})}}},
        }));
    fixture::WriteBinder(
        single, fixture::Docs({FixtureDoc{
                    "平面図",
                    {{TagBytes({.dwg = temp / "dwg/A.dwg", .layout = "L1", .digest = kAnyDigest, .mode = "rel"})}}}}));
    // Both binders get the same known backup bytes, and the loop below checks them after every
    // case.
    for (const std::string& b : {binder, single}) platform::WriteAllBytes(b + ".dbuk", "older backup");
  }

  testsupport::TempFolder temp;
  std::string binder = temp / "b.xbd";
  std::string single = temp / "one.xbd";
};

// Each case runs the command in-process through RunMain and compares the whole output and the exit
// code. Only one case expects 0: " 1, 2,,3 " reads as the unchanged order 1,2,3.
TEST_F(EditRefusals, RefuseWithTheirMessageAndTouchNothing) {
  const std::string B = binder;
  // This path is never created, which drives each command's missing-binder refusal.
  const std::string missing = temp / "none.xbd";
  const std::string D = temp / "new.dwg";
  // The code defaults to 1, the failure exit, so only the success case needs to set it.
  struct Case {
    std::vector<std::string> args;
    std::string output;
    int code = 1;
  };
  // The large numbers sit just past the int32 range (2147483648) or past 2^32 (4294967297), so a
  // parse that wrapped or truncated would land on a valid document number instead of refusing.
  std::vector<Case> cases = {
      {{"remove", B}, "使い方: Folioset remove <binder.xbd> <文書番号>\n"},
      {{"remove", B, "二"}, "使い方: Folioset remove <binder.xbd> <文書番号>\n"},
      {{"remove", B, "4294967297"}, "使い方: Folioset remove <binder.xbd> <文書番号>\n"},  // not wrapped to 1
      {{"remove", missing, "1"}, "バインダーがありません: " + missing + "\n"},
      {{"remove", B, "4"}, "文書番号は 1〜3 で指定してください。\n"},
      {{"remove", B, " -1 "}, "文書番号は 1〜3 で指定してください。\n"},
      {{"remove", single, "1"}, "最後の 1 文書は削除できません（バインダーが空になります）。\n"},
      {{"rename", B, "1"}, "使い方: Folioset rename <binder.xbd> <文書番号> <名前>\n"},
      {{"rename", B, "1", " \t\xE3\x80\x80"}, "使い方: Folioset rename <binder.xbd> <文書番号> <名前>\n"},
      {{"rename", B, "2147483648", "名前"}, "使い方: Folioset rename <binder.xbd> <文書番号> <名前>\n"},
      {{"rename", B, "1", "--keep-backup"}, "使い方: Folioset rename <binder.xbd> <文書番号> <名前>\n"},
      {{"rename", B, "1", "--Keep-BACKUP", "名前"}, "使い方: Folioset rename <binder.xbd> <文書番号> <名前>\n"},
      {{"rename", missing, "1", "名前"}, "バインダーがありません: " + missing + "\n"},
      {{"rename", B, "1", "A"}, "文書名「A」は短すぎます。2 文字以上で指定してください（DocuWorks の制限です）。\n"},
      {{"rename", B, "4", "新しい名前"}, "文書番号は 1〜3 で指定してください。\n"},
      {{"order", B}, "使い方: Folioset order <binder.xbd> \"3,1,2\"\n"},
      {{"order", missing, "1"}, "バインダーがありません: " + missing + "\n"},
      {{"order", B, "3,x,2"}, "並び順は「3,1,2」のように文書番号をカンマで区切って指定してください。\n"},
      {{"order", B, "3, ,2"}, "並び順は「3,1,2」のように文書番号をカンマで区切って指定してください。\n"},
      {{"order", B, "3,4294967297,2"}, "並び順は「3,1,2」のように文書番号をカンマで区切って指定してください。\n"},
      {{"order", B, "1,1,2"}, "並び順は 1〜3 を 1 回ずつ、全部で 3 個並べてください（指定: 1,1,2）。\n"},
      {{"order", B, " 3 ,1"}, "並び順は 1〜3 を 1 回ずつ、全部で 3 個並べてください（指定:  3 ,1）。\n"},
      {{"order", B, "0,1,2"}, "並び順は 1〜3 を 1 回ずつ、全部で 3 個並べてください（指定: 0,1,2）。\n"},
      {{"order", B, " 1, 2,,3 "}, "■ 並び順は変わっていません。\n", 0},
      {{"relink", B, "1"}, "使い方: Folioset relink <binder.xbd> <文書番号> <新しい dwg>\n"},
      {{"relink", B, "x", D}, "使い方: Folioset relink <binder.xbd> <文書番号> <新しい dwg>\n"},
      {{"relink", missing, "1", D}, "バインダーがありません: " + missing + "\n"},
      {{"relink", B, "1", temp / "gone.dwg"}, "DWG がありません: " + (temp / "gone.dwg") + "\n"},
      {{"relink", B, "4", D}, "文書番号は 1〜3 で指定してください。\n"},
      {{"relink", B, "2", D}, "文書2 は管理外です（DocuWorks で手動追加された文書）。繋ぎ直す出自がありません。\n"},
      {{"relink", B, "1", D}, "エラー: p2 の出自属性 (KORVEX_SRC) が JSON のオブジェクトではありません。\n"},
      {{"pathmode", B, "rel"},
       "使い方: Folioset pathmode <binder.xbd> <abs|rel|same> <文書番号...>\n"
       "  abs =絶対パス優先（従来） / rel =バインダーからの相対 / same =バインダーと同一フォルダ\n"},
      {{"pathmode", missing, "rel", "1"}, "バインダーがありません: " + missing + "\n"},
      {{"pathmode", B, "relative", "1"}, "探し方は abs / rel / same のいずれかで指定してください: relative\n"},
      {{"pathmode", B, "rel", "3", "4"}, "文書番号は 1〜3 で指定してください: 4\n"},
      {{"pathmode", B, "rel", "2147483648"}, "文書番号は 1〜3 で指定してください: 2147483648\n"},
      {{"pathmode", B, "rel", "--keep-backup"}, "文書番号を 1 つ以上指定してください。\n"},
      {{"pathmode", B, "ABS", "2", "2"},
       "  文書2 は管理外です（手動追加）。探し方の設定はありません。\n変更した文書はありません。\n"},
      {{"pathmode", B, "same", "3", "1"}, "エラー: p2 の出自属性 (KORVEX_SRC) が JSON のオブジェクトではありません。\n"},
  };
  // Reading a device or a pipe would wait for ever: neither is a drawing, nor
  // is a folder.
  platform::CreateDirectories(temp / "folder.dwg");
#ifdef _WIN32
  // COM1 and AUX are reserved device names on Windows, even with an extension, and folder.dwg is a
  // directory: none of them may be read as a drawing.
  const std::vector<std::string> nonFiles = {temp / "COM1", temp / "AUX.dwg", temp / "folder.dwg"};
#else
  // The pipe and /dev/zero never end when read. Relink must turn them away without reading, and
  // the check at the end confirms the pipe was never opened.
  testsupport::UnreadFifo fifo{temp / "pipe.dwg"};
  const std::vector<std::string> nonFiles = {fifo.Path(), "/dev/zero", temp / "folder.dwg"};
#endif
  // Relink prints the drawing path after FullPath, so the expected message is built the same way.
  for (const std::string& path : nonFiles)
    cases.push_back({{"relink", B, "1", path}, "DWG がありません: " + platform::FullPath(path) + "\n"});
  // The bytes are read once before any case runs, so a case that wrote would fail both its own
  // check and every later one.
  const std::string before = platform::ReadAllBytes(binder);
  const std::string singleBefore = platform::ReadAllBytes(single);
  for (const Case& c : cases) {
    std::string typed;
    for (const std::string& a : c.args) typed += a + " ";
    SCOPED_TRACE(typed);
    fixture::Outcome r = fixture::RunMain(c.args);
    EXPECT_EQ(r.out, c.output);
    EXPECT_EQ(r.code, c.code);
    EXPECT_EQ(platform::ReadAllBytes(binder), before);
    EXPECT_EQ(platform::ReadAllBytes(single), singleBefore);
    for (const std::string& b : {binder, single}) {
      EXPECT_EQ(platform::ReadAllBytes(b + ".dbuk"), "older backup");
      // No file with the .dbuk-run suffix may be left beside either binder after a refusal.
      EXPECT_FALSE(platform::Exists(b + ".dbuk-run"));
    }
  }
#ifndef _WIN32
  EXPECT_FALSE(fifo.Opened());
#endif
}

}  // namespace
}  // namespace folioset
