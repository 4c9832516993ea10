/*
 * Tests the restore command end to end on a sample binder in a temporary folder. Each case starts
 * with a .dbuk backup of the first state and an edited binder, and may plant a marker record or
 * side files. It then runs Restore with the console captured and checks the printed lines, the
 * bytes of the binder and its side files, and the marker's state. The cases cover a plain restore
 * and its repeat, a missing binder, stale and held markers, and refusals or failing steps that
 * must leave the binder and a stale record untouched. They also cover link backups and copies that
 * a record does or does not vouch for by digest.
 */
#include "folioset/core/guard/restore.h"

#include <gtest/gtest.h>

#include <optional>

#include "folioset/core/build/verify.h"
#include "folioset/core/exit_code.h"
#include "folioset/core/guard/binder_guard.h"
#include "folioset/core/guard/guarded_run.h"
#include "shared/file_sha256.h"
#include "folioset/core/json/app_json.h"
#include "folioset/core/operation_error.h"
#include "folioset/testsupport/instant_patience.h"
#include "folioset/testsupport/refused_file_step.h"
#include "folioset/testsupport/sample_binder.h"
#include "platform/console.h"
#include "platform/error.h"
#include "platform/file.h"
#include "platform/system.h"
#include "platform/filesystem.h"
#include "standins/xdwapi/format/file_io.h"
#include "standins/xdwapi/format/one_page.h"
#include "testsupport/links.h"
#include "testsupport/temp_folder.h"

namespace folioset {
namespace {

class RestoreTest : public ::testing::Test {
 protected:
  // Looped tests call SetUp again to rebuild a fresh binder and backup for each case. `backup`
  // holds the bytes before the edit and `edited` the bytes after it, so each check can tell which
  // state ended up where.
  void SetUp() override {
    binder = platform::FullPath(folder / "book.xbd");
    fixture::MakeSampleBinder(binder);
    backup = platform::ReadAllBytes(binder);
    platform::WriteAllBytes(binder + ".dbuk", backup);
    fixture::EditSampleBinder(binder, "編集後");
    edited = platform::ReadAllBytes(binder);
  }
  // Captures everything Restore prints into `lines` and passes back its exit code.
  int Restore() {
    platform::ConsoleCapture capture;
    int code = Program::Restore({"restore", binder});
    lines = capture.Text();
    return code;
  }
  std::string Bytes(const std::string& suffix) const { return platform::ReadAllBytes(binder + suffix); }
  // The check listing of the binder put back.
  std::string Listing() const {
    platform::ConsoleCapture capture;
    Program::Verify(binder);
    return capture.Text();
  }
  // The marker of a run that died while it wrote.
  static std::string Unfinished() {
    // The record says the run wrote but never finished, and it names no copy of the state before.
    // It therefore reads as a binder possibly left half-written with nothing to trust.
    return Program::JsonBytes(MarkerJson{"update", "2024-05-06 07:08:09", 42, "WS01", "tanaka", true, false, ""});
  }
  fixture::InstantPatience patience;  // a viewer that holds the binder is given up on at once
  ::testsupport::TempFolder folder;
  std::string binder, backup, edited, lines;
};

TEST_F(RestoreTest, SetsThePresentAsideOnceAndPutsTheBackupBack) {
  EXPECT_EQ(Restore(), ExitCode::kSuccess);
  // The first restore sets the edited binder aside as .dbuk-old and leaves .dbuk as it was, so the
  // backup is both in place and still kept.
  EXPECT_EQ(lines, "  いまの状態を退避しました: book.xbd.dbuk-old\n■ 更新前の状態に戻しました: book.xbd\n" + Listing());
  EXPECT_EQ(Bytes(""), backup);
  EXPECT_EQ(Bytes(".dbuk-old"), edited);
  EXPECT_EQ(Bytes(".dbuk"), backup);
  // Again: the binder already is the backup, so the set-aside work stays.
  EXPECT_EQ(Restore(), ExitCode::kSuccess);
  EXPECT_EQ(lines, "■ 更新前の状態に戻しました: book.xbd\n" + Listing());
  EXPECT_EQ(Bytes(".dbuk-old"), edited);
  EXPECT_EQ(Bytes(""), backup);
  // Neither run leaves its marker behind.
  EXPECT_FALSE(platform::FileExists(binder + ".dbuk-run"));
}

TEST_F(RestoreTest, MissingBinderGetsTheBackupWithoutSettingAside) {
  // With no binder there is nothing to set aside, so no .dbuk-old is made.
  platform::DeleteFile(binder);
  EXPECT_EQ(Restore(), ExitCode::kSuccess);
  EXPECT_EQ(lines, "■ 更新前の状態に戻しました: book.xbd\n" + Listing());
  EXPECT_EQ(Bytes(""), backup);
  EXPECT_FALSE(platform::FileExists(binder + ".dbuk-old"));
}

TEST_F(RestoreTest, ClearsAStaleMarker) {
  // A marker file that no process holds open counts as Stale whatever it holds. Restore takes it
  // over and removes it.
  platform::WriteAllBytes(binder + ".dbuk-run", "{}");
  EXPECT_EQ(BinderGuard::MarkerHeld(binder), MarkerState::Stale);
  EXPECT_EQ(Restore(), ExitCode::kSuccess);
  EXPECT_EQ(BinderGuard::MarkerHeld(binder), MarkerState::Absent);
  EXPECT_EQ(Bytes(""), backup);
}

TEST_F(RestoreTest, RefusesWhileACommandHoldsTheBinder) {
  // The test opens the marker with read sharing only and keeps it open, as a running command
  // would. MarkerHeld then reports Held, and Restore answers busy without touching the binder or
  // making .dbuk-old.
  platform::File held = platform::File::Open(binder + ".dbuk-run", platform::Access::ReadWrite, platform::Share::Read,
                                             platform::Disposition::CreateAlways);
  held.Write(Program::JsonBytes(MarkerJson{"update", "2024-05-06 07:08:09", 42, "WS01", "tanaka", false, false, ""}));
  EXPECT_EQ(Restore(), ExitCode::kBusy);
  EXPECT_EQ(lines,
            "✘ このバインダーは別の処理が更新中です（PC: WS01 / 利用者: tanaka / 処理: update / 開始: 2024-05-06 07:08:09）。\n"
            "  終わってから戻してください。\n");
  EXPECT_EQ(Bytes(""), edited);
  EXPECT_FALSE(platform::FileExists(binder + ".dbuk-old"));
}

TEST_F(RestoreTest, MarksTheBinderBusyWhileItWorks) {
  // While the test holds the marker as "restore", the owner description names that command, Begin
  // for another command is refused, and a second Restore is busy.
  std::unique_ptr<BinderGuard> hold = BinderGuard::Hold(binder, "restore");
  ASSERT_TRUE(hold);
  EXPECT_EQ(BinderGuard::MarkerHeld(binder), MarkerState::Held);
  EXPECT_NE(BinderGuard::DescribeOwner(binder).find(" / 処理: restore / "), std::string::npos);
  EXPECT_FALSE(BinderGuard::Begin(binder, "update", false));
  EXPECT_EQ(Restore(), ExitCode::kBusy);
}

TEST_F(RestoreTest, RefusalsLeaveTheBinderAndAStaleMarkerAlone) {
  struct Case {
    const char* what;
    std::function<void()> arrange;
    std::string message;
  } cases[] = {
      {"no backup", [&] { platform::DeleteFile(binder + ".dbuk"); },
       "控えがありません（book.xbd.dbuk）。戻せる状態ではありません。"},
      {"open in a viewer", [] {}, "「book.xbd」を閉じてください（DocuWorks などで開かれています）。"},
  };
  // Each case rebuilds the binder and plants the unfinished record before arranging its refusal.
  // The refusal must leave the binder's bytes, the marker's Stale state and the record byte for
  // byte as they were.
  for (const Case& c : cases) {
    SetUp();
    platform::WriteAllBytes(binder + ".dbuk-run", Unfinished());
    c.arrange();
    // Every case opens the binder with read sharing, as a viewer would. The case whose expected
    // message starts with the prefix checked next is the no-backup one, so its viewer is closed
    // again and only the missing backup can cause that refusal.
    platform::File viewer = platform::File::Open(binder, platform::Access::Read, platform::Share::Read,
                                                 platform::Disposition::OpenExisting);
    if (c.message.rfind("控え", 0) == 0) viewer.Close();
    try {
      Restore();
      ADD_FAILURE() << c.what << ": no error";
    } catch (const OperationError& e) {
      EXPECT_EQ(e.what(), c.message) << c.what;
    }
    // The viewer is closed before the byte checks and before the next case's SetUp rewrites the
    // binder.
    viewer.Close();
    EXPECT_EQ(Bytes(""), edited) << c.what;
    EXPECT_EQ(BinderGuard::MarkerHeld(binder), MarkerState::Stale) << c.what;
    EXPECT_EQ(Bytes(".dbuk-run"), Unfinished()) << c.what << ": the story as it was";
  }
}

// A backup that is a link would put whatever it leads to, another binder
// anywhere, in the binder's place.
TEST_F(RestoreTest, ABackupThatIsALinkIsRefused) {
  // Runs once with a symbolic link and once with a hard link to another, edited binder. Either way
  // restore must refuse with the link message, leave the binder as edited, and leave no marker
  // file.
  for (bool symbolic : {true, false}) {
    SetUp();
    const std::string elsewhere = folder / "elsewhere.xbd";
    fixture::MakeSampleBinder(elsewhere);
    fixture::EditSampleBinder(elsewhere, "よその文書");
    platform::DeleteFile(binder + ".dbuk");
    const bool made = symbolic ? testsupport::MakeSymlink(elsewhere, binder + ".dbuk")
                               : testsupport::MakeHardLink(elsewhere, binder + ".dbuk");
    ASSERT_TRUE(made) << symbolic;
    try {
      Restore();
      ADD_FAILURE() << symbolic << ": no error";
    } catch (const OperationError& e) {
      EXPECT_EQ(std::string(e.what()),
                "「book.xbd.dbuk」がリンクになっているため中止しました。リンクを削除してください。「book.xbd」は元のままです。")
          << symbolic;
    }
    EXPECT_EQ(Bytes(""), edited) << symbolic;
    EXPECT_FALSE(platform::FileExists(binder + ".dbuk-run")) << symbolic;
    // The symbolic link is removed through its own helper. The plain delete then clears the
    // hard-link case and anything still left.
    if (symbolic) testsupport::RemoveSymlink(binder + ".dbuk");
    platform::DeleteFile(binder + ".dbuk");
  }
}

TEST_F(RestoreTest, ListingIsTheVerifyListingOfTheBinderPutBack) {
  EXPECT_EQ(Restore(), ExitCode::kSuccess);
  // Looks for the check header after a blank line, then for a page line after that header. So the
  // listing must follow the restore lines and must describe pages.
  std::size_t at = lines.find("\n\n■ 検証: book.xbd\n  種別=バインダー  内部文書数=");
  ASSERT_NE(at, std::string::npos) << lines;
  EXPECT_NE(lines.find("\n  p1: ", at), std::string::npos) << lines;
}

TEST_F(RestoreTest, AFailingStepLeavesTheBinderAsItWas) {
  // Holds the file step refusal that a case arranges through its description string. It is reset
  // at the end of each case so the refusal does not reach the next one.
  std::optional<fixture::RefusedFileStep> refused;
  struct Case {
    const char* what;
    std::function<void()> arrange;
    std::string message;
  } cases[] = {
      {"a backup that is no binder", [&] { platform::WriteAllBytes(binder + ".dbuk", "not a binder"); },
       "控え「book.xbd.dbuk」がバインダーとして開けないため戻していません: "},
      {"a backup that is a document", [&] { xdwformat::WriteFile(binder + ".dbuk", xdwformat::OnePageDocument(100, 100, {})); },
       "控え「book.xbd.dbuk」がバインダーとして開けないため戻していません: "},
      {"a folder in the way of the copy", [&] { platform::CreateDirectories(binder + ".dbuk-tmp"); },
       "「book.xbd.dbuk-tmp」という名前のフォルダがあるため中止しました。フォルダの名前を変えてください。"},
      {"a folder in the way of setting aside", [&] { platform::CreateDirectories(binder + ".dbuk-old"); },
       "「book.xbd.dbuk-old」という名前のフォルダがあるため中止しました。フォルダの名前を変えてください。"},
      {"the copy beside fails", [&] { refused.emplace("copy " + binder + ".dbuk-tmp"); },
       "控えを写せないため戻していません: "},
      {"setting aside fails", [&] { refused.emplace("copy " + binder + ".dbuk-old-tmp"); }, "控えを戻せませんでした: "},
      {"the swap fails", [&] { refused.emplace("move " + binder); }, "控えを戻せませんでした: "},
  };
  // Only the start of each message is compared, because other error text may follow it. Every
  // message must also carry the sentence that the binder is as it was, and the restored line must
  // never be printed.
  for (const Case& c : cases) {
    SetUp();
    platform::WriteAllBytes(binder + ".dbuk-run", Unfinished());
    c.arrange();
    std::string found;
    try {
      Restore();
      ADD_FAILURE() << c.what << ": no error";
    } catch (const OperationError& e) {
      found = e.what();
    }
    EXPECT_EQ(found.rfind(c.message, 0), 0u) << c.what << ": " << found;
    EXPECT_NE(found.find("「book.xbd」は元のままです。"), std::string::npos) << c.what << ": " << found;
    EXPECT_EQ(lines.find("■ 更新前の状態に戻しました"), std::string::npos) << c.what << ": " << lines;
    EXPECT_EQ(Bytes(""), edited) << c.what;
    // A folder planted at .dbuk-tmp may remain there, but no file of that name may.
    EXPECT_FALSE(platform::FileExists(binder + ".dbuk-tmp") && !platform::DirectoryExists(binder + ".dbuk-tmp"))
        << c.what;
    EXPECT_FALSE(platform::FileExists(binder + ".dbuk-old")) << c.what;
    EXPECT_EQ(BinderGuard::MarkerHeld(binder), MarkerState::Stale) << c.what;
    // The unfinished record still reads as Writing, so a later run or restore meets the same story
    // it would have met before.
    EXPECT_EQ(GuardView(binder).Progress(), RunProgress::Writing) << c.what << ": still half-written as it was";
    refused.reset();
    // Folders planted by a case are removed so the next SetUp starts without them.
    platform::DeleteTree(binder + ".dbuk-tmp");
    platform::DeleteTree(binder + ".dbuk-old");
  }
}

// The record of a run that kept the binder before it in its undo copy, with
// that copy's digest, and whether it had begun to change the binder.
std::string RecordOfARunThatKept(const std::string& undo, bool wrote) {
  // Names .dbuk-undo as the copy of the state before and stores the digest shared::Sha256 computes
  // from `undo`. The caller writes that copy first, so the digest matches it.
  MarkerJson record{"update", "2024-05-06 07:08:09", 42, "WS01", "tanaka", wrote, false, ".dbuk-undo"};
  record.BeforeSha256 = shared::Sha256(undo);
  return Program::JsonBytes(record);
}

// After a run that died while it changed the binder, "restore" brings back
// the binder as it was before that run, from that run's own copy; the backup
// of the command before stays as it is, and what the binder held goes aside.
TEST_F(RestoreTest, AfterARunThatDiedWhileWritingTheStateBeforeItComesBack) {
  const std::string undo = binder + ".dbuk-undo";
  platform::WriteAllBytes(undo, edited);
  // The binder is edited again after the undo copy is made. It now matches neither that copy's
  // digest nor the backup, so the record reads as a run that died mid-write.
  fixture::EditSampleBinder(binder, "途中");
  const std::string halfWritten = Bytes("");
  platform::WriteAllBytes(binder + ".dbuk-run", RecordOfARunThatKept(undo, /*wrote=*/true));
  EXPECT_EQ(GuardView(binder).Progress(), RunProgress::Writing);
  EXPECT_EQ(GuardView(binder).RestorePoint(), undo) << "status names the copy that restore puts back";
  // Restore puts the undo copy, the edited state, back in place and sets the half-written binder
  // aside as .dbuk-old. It removes the undo copy and leaves .dbuk untouched.
  EXPECT_EQ(Restore(), ExitCode::kSuccess);
  EXPECT_EQ(Bytes(""), edited);
  EXPECT_EQ(Bytes(".dbuk"), backup) << "the restore point of the last command that took effect";
  EXPECT_EQ(Bytes(".dbuk-old"), halfWritten);
  EXPECT_FALSE(platform::FileExists(undo));
  EXPECT_FALSE(platform::FileExists(binder + ".dbuk-run"));
}

// A run that died before it changed the binder (it equals the copy that run
// made) is as if it had not run: its copy goes, and "restore" puts back the
// backup.
TEST_F(RestoreTest, AfterARunThatNeverChangedTheBinderTheBackupComesBack) {
  const std::string undo = binder + ".dbuk-undo";
  platform::WriteAllBytes(undo, edited);
  // Here the binder still equals the undo copy, so it holds the record's before digest.
  // ReadLeftRun then judges the run NotWritten: the undo copy is dropped, and .dbuk stays the
  // restore point.
  platform::WriteAllBytes(binder + ".dbuk-run", RecordOfARunThatKept(undo, /*wrote=*/true));
  EXPECT_EQ(GuardView(binder).Progress(), RunProgress::NotWritten);
  EXPECT_EQ(GuardView(binder).RestorePoint(), binder + ".dbuk");
  EXPECT_EQ(Restore(), ExitCode::kSuccess);
  EXPECT_EQ(Bytes(""), backup);
  EXPECT_EQ(Bytes(".dbuk"), backup);
  EXPECT_EQ(Bytes(".dbuk-old"), edited);
  EXPECT_FALSE(platform::FileExists(undo));
}

// A side file that no record names is never put back, whatever it holds.
TEST_F(RestoreTest, ACopyThatNoRecordVouchesForIsLeftAlone) {
  struct Case {
    const char* what;
    std::string marker;
  } cases[] = {
      {"no marker", ""},
      {"a record with another copy's digest", "other"},
      {"a record that names no copy", "unnamed"},
  };
  // No marker, a digest that is not the copy's, and an empty copy name each leave .dbuk-undo
  // unvouched. It is listed with .dbuk-prev as a leftover, restore puts .dbuk back, and both side
  // files keep their bytes.
  for (const Case& c : cases) {
    SetUp();
    const std::string undo = binder + ".dbuk-undo";
    platform::WriteAllBytes(undo, edited);
    platform::WriteAllBytes(binder + ".dbuk-prev", "an earlier version's file");
    MarkerJson record{"update", "2024-05-06 07:08:09", 42, "WS01", "tanaka", true, false, ".dbuk-undo"};
    if (c.marker == "other") record.BeforeSha256 = std::string(64, 'A');
    if (c.marker == "unnamed") record.Before = "";
    if (!c.marker.empty()) platform::WriteAllBytes(binder + ".dbuk-run", Program::JsonBytes(record));
    EXPECT_EQ(GuardView(binder).Leftovers(), (std::vector<std::string>{undo, binder + ".dbuk-prev"})) << c.what;
    EXPECT_EQ(Restore(), ExitCode::kSuccess) << c.what;
    EXPECT_EQ(Bytes(""), backup) << c.what;
    EXPECT_EQ(Bytes(".dbuk-undo"), edited) << c.what;
    EXPECT_EQ(Bytes(".dbuk-prev"), "an earlier version's file") << c.what;
    // Both side files are removed so the next case's SetUp starts without them.
    platform::DeleteFile(binder + ".dbuk-prev");
    platform::DeleteFile(undo);
  }
}

TEST_F(RestoreTest, ThenAGuardedCommandBacksUpTheRestoredBinder) {
  // After a restore over an unfinished record, the next guarded edit makes a fresh backup of the
  // restored binder. So .dbuk holds the restored bytes, which equal the original backup, while the
  // binder itself moves on.
  platform::WriteAllBytes(binder + ".dbuk-run", Unfinished());
  EXPECT_EQ(Restore(), ExitCode::kSuccess);
  platform::ConsoleCapture capture;
  EXPECT_EQ(Program::Guarded(binder, "edit", {"edit"},
                             [&] {
                               fixture::EditSampleBinder(binder, "次の編集");
                               return 0;
                             }),
            ExitCode::kSuccess);
  EXPECT_EQ(capture.Text(), "  更新前の控えを作りました: book.xbd.dbuk\n");
  EXPECT_EQ(Bytes(".dbuk"), backup);
  EXPECT_NE(Bytes(""), backup);
}

}  // namespace
}  // namespace folioset
