// Folioset's entry: the usage block, the command words, the error boundary.
#include "folioset/entry/program_entry.h"

#include <gtest/gtest.h>

#include "folioset/core/guard/binder_guard.h"
#include "folioset/core/operation_error.h"
#include "folioset/core/shared_helpers.h"
#include "folioset/testsupport/sample_binder.h"
#include "platform/console.h"
#include "platform/error.h"
#include "platform/filesystem.h"
#include "testsupport/temp_folder.h"
#include "text/json.h"

namespace folioset {
namespace {

// The whole usage text is compared character for character, so any change to PrintUsage's wording
// or spacing must also be made here.
constexpr const char* kUsage =
    "使い方:\n"
    "  Folioset <出力.xbd> <manifest.json> [...]      新規組み立て\n"
    "  Folioset update <binder.xbd> [--capture <exe>] [--force] 変更された DWG だけ差し替え\n"
    "                    [--doc N|N,M]     その文書だけを対象にする\n"
    "                    [--allow-shrink]  ページが減る・注釈の行き場が無い場合も差し替える\n"
    "  Folioset pathmode <binder.xbd> <abs|rel|same> <文書番号...>\n"
    "                                                     図面の探し方（保存パス管理）を変える\n"
    "  Folioset status <binder.xbd> [--json]          状態表示\n"
    "  Folioset diff <binder.xbd> <文書番号> --out <フォルダ> [--dpi N] [--json]\n"
    "                                                     変更内容確認（旧図と新図の重ね合わせ画像を出す）\n"
    "  Folioset view <binder.xbd> <文書番号> --out <フォルダ> [--dpi N] [--json]\n"
    "                                                     内容確認（バインダーの中身を画像で出す。印刷しない）\n"
    "  Folioset create <出力.xbd> --spec <spec.json>   DWG 群から新規作成\n"
    "  Folioset add <binder.xbd> <dwg> [--layouts \"a|b\"] [--capture <exe>]  DWG を追加\n"
    "  Folioset remove <binder.xbd> <文書番号>         文書を削除\n"
    "  Folioset rotate <binder.xbd> <文書番号> <0|90|180|270>  回転角を設定・記憶\n"
    "  Folioset rename <binder.xbd> <文書番号> <名前>  文書名を変更\n"
    "  Folioset relink <binder.xbd> <文書番号> <新しい dwg>  図面を繋ぎ直す（欠落の修復）\n"
    "  Folioset order <binder.xbd> \"3,1,2\"           文書を並べ替え（望む順に文書番号を並べる）\n"
    "  Folioset pagenum <binder.xbd> [--format \"# / ##\"] [--start-page N] [--start-num N]\n"
    "                [--size pt] [--bold] [--pos bc|br|tr] [--font 名前] [--remove]  通し頁を振る/消す\n"
    "  Folioset pgnalign <binder.xbd> <基準頁>        基準頁の位置に頁番号を揃える\n"
    "  Folioset restore <binder.xbd>                 更新前の控え (.dbuk) から戻す\n"
    "  ※ 更新系は共通で --keep-backup（既にある控えを上書きしない）を受け付ける\n"
    "  終了コード: 0=成功 / 1=引数・対象エラー / 2=印刷の回収に失敗 /\n"
    "              3=一部の文書を更新できず（バインダーは正常。更新できた分は反映済み）/\n"
    "              4=別の処理が同じバインダーを更新中（本体には触れていない）\n";

TEST(FoliosetMain, TooFewArgumentsPrintTheUsageBlock) {
  // A single argument is too few even when it is a command word in any case, or a binder path,
  // because Main checks the count before it looks at the word.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, {"status"}, {"RESTORE"}, {"book.xbd"}}) {
    platform::ConsoleCapture console;
    EXPECT_EQ(Program::Main(args), 1);
    EXPECT_EQ(console.Text(), kUsage) << (args.empty() ? "" : args[0]);
  }
}

// An option where the binder belongs: neither a binder nor a marker is made of it.
TEST(FoliosetMain, APlainBuildBeginningWithAnOptionPrintsTheUsageBlock) {
  ::testsupport::TempFolder temp;
  // The manifest exists, so that only the leading option, and not a missing file, can cause the
  // refusal.
  const std::string manifest = temp.Write("x.manifest.json", "{}");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--keep-backup", manifest}, {"--KEEP-BACKUP", manifest}, {"--out", "b.xbd", manifest}}) {
    platform::ConsoleCapture console;
    EXPECT_EQ(Program::Main(args), 1);
    EXPECT_EQ(console.Text(), kUsage) << args[0];
    // The empty suffix checks the path named by the option itself; the other two check that no
    // guard marker or build file was made from it.
    for (const char* suffix : {"", ".dbuk-run", ".building"})
      EXPECT_FALSE(platform::Exists(platform::FullPath(args[0] + suffix))) << args[0] << suffix;
  }
}

TEST(CommandTable, EveryWordInAnyCaseAndNothingElse) {
  const char* words[] = {"update", "status", "diff",     "view",  "create",  "add",      "remove", "rotate",
                         "rename", "relink", "pathmode", "order", "pagenum", "pgnalign", "restore"};
  // The size is checked first, so the indexed loop cannot read past the table; the words must also
  // appear in this exact order.
  ASSERT_EQ(entry::CommandTable().size(), std::size(words));
  for (std::size_t i = 0; i < std::size(words); ++i) {
    EXPECT_EQ(entry::CommandTable()[i].Word, words[i]);
    std::string upper = words[i];
    for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
    // Each word is tried as written, fully upper case, and with only its first letter capitalised,
    // for example "Update".
    for (const std::string& typed : {std::string(words[i]), upper, upper.substr(0, 1) + (words[i] + 1)}) {
      const entry::Command* found = entry::FindCommand(typed);
      ASSERT_NE(found, nullptr) << typed;
      EXPECT_EQ(found->Word, words[i]);
    }
  }
  // A prefix, a longer word, an option, a path, the empty string and full-width letters must all
  // miss, because full-width letters are not folded to ASCII.
  for (const char* other : {"updat", "updates", "--keep-backup", "book.xbd", "", "ｕｐｄａｔｅ"})
    EXPECT_EQ(entry::FindCommand(other), nullptr) << other;
}

TEST(WithGuard, RecordsTheTableWordWhateverCaseWasTypedAndTakesTheFullPath) {
  ::testsupport::TempFolder temp;
  const std::string binder = fixture::MakeSampleBinder(temp / "book.xbd");
  std::string recorded;
  entry::CommandHandler probe = [&](const std::vector<std::string>& args) {
    // The marker is read from inside the handler because the guard's marker file exists only while
    // the command runs.
    recorded = text::ParseJson(platform::ReadAllBytes(binder + ".dbuk-run")).Find("command")->AsString();
    // The handler still receives the arguments as typed; only the marker's record uses the table
    // word.
    EXPECT_EQ(args[0], "UpDate");
    return 0;
  };
  platform::ConsoleCapture console;
  EXPECT_EQ(Program::WithGuard("update", probe)({"UpDate", binder}), 0);
  EXPECT_EQ(recorded, "update");
}

TEST(ErrorBoundary, PrintsTheMessageAndTheAccessHintOnlyForARefusedAccess) {
  struct Case {
    std::function<void()> raise;
    std::string message, hint;
  } cases[] = {
      {[] { throw platform::PlatformError(platform::ErrorKind::AccessDenied, "拒否 : C:\\x"); }, "拒否 : C:\\x",
       AccessHint::For(platform::PlatformError(platform::ErrorKind::AccessDenied, ""))},
      {[] { throw platform::PlatformError(platform::ErrorKind::NotFound, "ありません"); }, "ありません", ""},
      {[] { throw OperationError("XDW_SaveDocument 失敗 rc=-1 (0xFFFFFFFF)"); }, "XDW_SaveDocument 失敗 rc=-1 (0xFFFFFFFF)", ""},
      {[] { throw std::runtime_error("other"); }, "other", ""},
  };
  // If the access hint were empty, the first case could not tell a printed hint from a missing
  // one.
  ASSERT_FALSE(cases[0].hint.empty());
  for (const Case& c : cases) {
    platform::ConsoleCapture console;
    // The lambda returns 0 only to fit the handler type; every raise throws before that point.
    EXPECT_EQ(entry::WithinErrorBoundary([&](const std::vector<std::string>&) { c.raise(); return 0; }, {}), 1);
    EXPECT_EQ(console.Text(), "エラー: " + c.message + c.hint + "\n");
  }
  platform::ConsoleCapture console;
  // A handler that returns normally has its code passed through, here 3, and nothing is printed.
  EXPECT_EQ(entry::WithinErrorBoundary([](const std::vector<std::string>&) { return 3; }, {}), 3);
  EXPECT_EQ(console.Text(), "");
}

}  // namespace
}  // namespace folioset
