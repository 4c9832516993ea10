/*
 * Tests Program::Guarded and the guard around it against a real sample binder in a temporary
 * folder. Each test checks printed lines, exit codes and the bytes of the binder and of its side
 * files, such as .dbuk, .dbuk-run, .dbuk-undo and .dbuk-old. GuardTest supplies the helpers.
 * DeadRunTest and CopiesLeftTest first write the files that a dead run would leave, then check
 * what a rerun or "restore" does. Looping tests call SetUp again at the start of each case to get
 * a fresh binder in the same folder.
 */
#include "folioset/core/guard/guarded_run.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>

#include "folioset/core/exit_code.h"
#include "folioset/core/guard/binder_guard.h"
#include "folioset/core/guard/marker_file.h"
#include "folioset/core/guard/side_files.h"
#include "shared/file_sha256.h"
#include "folioset/core/guard/restore.h"
#include "folioset/core/json/app_json.h"
#include "folioset/core/operation_error.h"
#include "folioset/core/xdw/document.h"
#include "folioset/testsupport/instant_patience.h"
#include "folioset/testsupport/refused_file_step.h"
#include "folioset/testsupport/short_copy.h"
#include "folioset/testsupport/sample_binder.h"
#include "platform/console.h"
#include "platform/error.h"
#include "platform/file.h"
#include "platform/filesystem.h"
#include "platform/path.h"
#include "platform/system.h"
#include "standins/xdwapi/format/file_io.h"
#include "standins/xdwapi/format/one_page.h"
#include "testsupport/links.h"
#include "testsupport/temp_folder.h"

namespace folioset {
namespace {

using fixture::EditSampleBinder;

// A binder beside its side files, and guarded runs over it.
class GuardTest : public ::testing::Test {
 protected:
  // Called again by looping tests. start records the binder's bytes before each case, and later
  // checks compare against it.
  void SetUp() override {
    binder = platform::FullPath(folder / "book.xbd");
    fixture::MakeSampleBinder(binder);
    start = platform::ReadAllBytes(binder);
  }
  // Side files are named by appending a suffix to the binder's full path: book.xbd plus ".dbuk"
  // gives book.xbd.dbuk.
  std::string Side(const std::string& suffix) const { return binder + suffix; }
  bool Has(const std::string& suffix) const { return platform::FileExists(Side(suffix)); }
  std::string Bytes(const std::string& path) const { return platform::ReadAllBytes(path); }
  // The binder as a committed earlier command left it, with its backup.
  void EarlierCommand() {
    // The current bytes become the backup, then the binder changes. Afterwards .dbuk holds the
    // older state and start holds the newer one, so tests can tell an older backup from the binder
    // before a run.
    platform::WriteAllBytes(Side(".dbuk"), start);
    EditSampleBinder(binder, "前回の名前");
    start = Bytes(binder);
  }
  // A guarded run; `lines` gets what it printed.
  int Run(const std::function<int()>& body, std::vector<std::string> args = {"edit"}) {
    platform::ConsoleCapture capture;
    // The command name is always "edit". args only feed KeepBackup, for example {"edit",
    // "--keep-backup"}.
    int code = Program::Guarded(binder, "edit", args, body);
    lines = capture.Text();
    return code;
  }
  std::function<int()> EditThen(int code) {
    return [this, code] {
      EditSampleBinder(binder, "新しい名前");
      return code;
    };
  }
  fixture::InstantPatience patience;  // a viewer that holds the binder is given up on at once
  ::testsupport::TempFolder folder;
  std::string binder, start, lines;
};

TEST_F(GuardTest, CommittedRunsKeepTheirWritesAndBackUpFirst) {
  // Both 0 and 3 commit: the binder keeps the edit, .dbuk holds start, and no marker or active
  // guard remains.
  for (int code : {ExitCode::kSuccess, ExitCode::kNotAllUpdated}) {
    // The folder persists across cases, so the previous case's .dbuk is still there and this run's
    // backup replaces it with the new start.
    SetUp();
    EXPECT_EQ(Run(EditThen(code)), code);
    EXPECT_EQ(lines, "  更新前の控えを作りました: book.xbd.dbuk\n");
    EXPECT_EQ(Bytes(Side(".dbuk")), start);
    EXPECT_NE(Bytes(binder), start);
    EXPECT_FALSE(Has(".dbuk-run"));
    EXPECT_EQ(BinderGuard::Active(), nullptr);
  }
}

TEST_F(GuardTest, FailuresAfterTheFirstWritePutTheBinderBack) {
  struct Case {
    const char* what;
    std::function<int()> body;
    int code;
    std::string output;
  } cases[] = {
      {"error", [this] { EditSampleBinder(binder, "新しい名前"); throw OperationError("壊れました"); return 0; },
       ExitCode::kFailed, "エラー: 壊れました\n"},
      {"platform error",
       [this] { EditSampleBinder(binder, "新しい名前"); throw platform::PlatformError(platform::ErrorKind::AccessDenied, "拒否"); return 0; },
       ExitCode::kFailed, "エラー: 拒否\n"},
      {"exit code 2", EditThen(ExitCode::kNotCollected), ExitCode::kNotCollected, ""},
      {"exit code 1", EditThen(ExitCode::kFailed), ExitCode::kFailed, ""},
      {"exit code 4", EditThen(ExitCode::kBusy), ExitCode::kBusy, ""},
  };
  // Every failing outcome, thrown or returned, rolls back. The backup line prints, then any error
  // line, then the rollback line, and the binder equals start again.
  for (const Case& c : cases) {
    SetUp();
    EXPECT_EQ(Run(c.body), c.code) << c.what;
    EXPECT_EQ(lines, "  更新前の控えを作りました: book.xbd.dbuk\n" + c.output +
                         "\n■ 失敗したため、更新前の状態に戻しました。（控え: book.xbd.dbuk は残しています）\n")
        << c.what;
    EXPECT_EQ(Bytes(binder), start) << c.what;
    EXPECT_FALSE(Has(".dbuk-run")) << c.what;
  }
}

TEST_F(GuardTest, FailureBeforeTheFirstWriteTouchesNothing) {
  // The body throws before any write, so no backup is made and only the error line prints.
  EXPECT_EQ(Run([] { throw OperationError("引数が違います"); return 0; }), ExitCode::kFailed);
  EXPECT_EQ(lines, "エラー: 引数が違います\n");
  EXPECT_FALSE(Has(".dbuk"));
  EXPECT_FALSE(Has(".dbuk-run"));
  EXPECT_EQ(Bytes(binder), start);
}

TEST_F(GuardTest, RefusesADocumentWhereABinderIsWanted) {
  std::string doc = folder / "page.xdw";
  xdwformat::WriteFile(doc, xdwformat::OnePageDocument(100, 100, {}));
  try {
    // EnsureBinder's refusal escapes Guarded as an exception rather than an exit code. The marker
    // it had taken is gone afterwards.
    Program::Guarded(platform::FullPath(doc), "edit", {"edit"}, [] { return 0; });
    ADD_FAILURE() << "no error";
  } catch (const OperationError& e) {
    EXPECT_STREQ(e.what(), "「page.xdw」はバインダーではありません（DocuWorks 文書です）。バインダー (.xbd) を指定してください。");
  }
  EXPECT_FALSE(platform::FileExists(doc + ".dbuk-run"));
  // A file the binding cannot open passes to the command's own open.
  platform::WriteAllBytes(binder, "not a binder");
  // "not a binder" cannot be opened as a document, so EnsureBinder lets it pass.
  EXPECT_NO_THROW(Program::EnsureBinder(binder));
}

TEST_F(GuardTest, HeldMarkerMeansBusyWithTheOwner) {
  struct Case {
    const char* what;
    std::string marker;
    std::string line;
  } cases[] = {
      {"owner", Program::JsonBytes(MarkerJson{"update", "2024-05-06 07:08:09", 42, "WS01", "tanaka", false, false, ""}),
       "✘ このバインダーは別の処理が更新中です（PC: WS01 / 利用者: tanaka / 処理: update / 開始: 2024-05-06 07:08:09）。"},
      {"empty marker", "", "✘ このバインダーは別の処理が更新中です。"},
  };
  for (const Case& c : cases) {
    // Holding the marker open with only read sharing acts as a running command: the guard cannot
    // take it, so it counts as Held.
    platform::File held = platform::File::Open(Side(".dbuk-run"), platform::Access::ReadWrite, platform::Share::Read,
                                               platform::Disposition::CreateAlways);
    held.Write(c.marker);
    bool ran = false;
    // The body must not run while another process holds the marker.
    EXPECT_EQ(Run([&] { ran = true; return 0; }), ExitCode::kBusy) << c.what;
    EXPECT_FALSE(ran);
    EXPECT_EQ(lines, c.line + "\n  終わるまでお待ちください。\n") << c.what;
    EXPECT_EQ(BinderGuard::MarkerHeld(binder), MarkerState::Held);
    // Once closed, the file remains but nobody holds it, which is Stale. A busy command leaves the
    // holder's bytes untouched.
    held.Close();
    EXPECT_EQ(Bytes(Side(".dbuk-run")), c.marker) << "the holder's marker stays";
    EXPECT_EQ(BinderGuard::MarkerHeld(binder), MarkerState::Stale);
    platform::DeleteFile(Side(".dbuk-run"));
  }
  // With the file deleted, the state is Absent.
  EXPECT_EQ(BinderGuard::MarkerHeld(binder), MarkerState::Absent);
}

TEST_F(GuardTest, MarkerRecordsTheOwnerWhileTheCommandRuns) {
  std::string owner, record;
  // Inside the body this process holds the marker, and its record can already be read by others.
  Run([&] {
    owner = BinderGuard::DescribeOwner(binder);
    record = Bytes(Side(".dbuk-run"));
    EXPECT_EQ(BinderGuard::MarkerHeld(binder), MarkerState::Held);
    return 0;
  });
  text::JsonValue json = text::ParseJson(record);
  ASSERT_TRUE(json.IsObject());
  std::vector<std::string> names;
  for (const auto& [name, value] : json.Members()) names.push_back(name);
  // Pins both the member names and their order in the marker JSON.
  EXPECT_EQ(names,
            (std::vector<std::string>{"command", "startedAt", "pid", "machine", "user", "wrote", "writesDone", "before",
                                      "beforeSha256", "keep", "older", "olderSha256", "found", "source",
                                      "sourceSha256", "setAside", "setAsideSha256", "placed"}));
  EXPECT_EQ(json.Find("command")->AsString(), "edit");
  EXPECT_EQ(json.Find("pid")->AsInt32(), platform::ProcessId());
  const std::string& at = json.Find("startedAt")->AsString();
  ASSERT_EQ(at.size(), 19u);
  // In a 19-character timestamp such as "2000-01-02 03:04:05", positions 4, 7, 10, 13 and 16 hold
  // the separators "-", "-", " ", ":" and ":".
  EXPECT_EQ(at.substr(4, 1) + at.substr(7, 1) + at.substr(10, 1) + at.substr(13, 1) + at.substr(16, 1), "-- ::");
  EXPECT_EQ(owner, "PC: " + platform::MachineName() + " / 利用者: " + platform::UserName() + " / 処理: edit / 開始: " + at);
  EXPECT_EQ(record.back(), '}');  // no line end
}

TEST_F(GuardTest, MarkerTellsHowFarTheRunGot) {
  std::vector<RunProgress> seen;
  // Each look builds a fresh GuardView, so no cached LeftRun carries over from one look to the
  // next.
  auto look = [&] { seen.push_back(GuardView(binder).Progress()); };
  EXPECT_EQ(Run([&] {
              look();
              Xdw::Document handle = Program::OpenBinderForWrite(binder);
              look();
              BinderGuard::Active()->BeforeChange();
              look();
              handle.Close();
              EditSampleBinder(binder, "新しい名前");
              look();
              Program::WritesDone();
              look();
              return 0;
            }),
            ExitCode::kSuccess);
  // Backed up, and about to save, the binder has not changed while it equals its backup.
  EXPECT_EQ(seen, (std::vector<RunProgress>{RunProgress::NotWritten, RunProgress::NotWritten, RunProgress::NotWritten,
                                            RunProgress::Writing, RunProgress::WritesDone}));
  EXPECT_EQ(GuardView(binder).Progress(), RunProgress::NotWritten) << "no marker after the run";
  // Broken JSON, a non-object, a record with no progress fields, or wrote without writesDone all
  // read as Writing, the cautious answer.
  for (const char* unclear : {"{", "[]", R"({"command":"update"})", R"({"wrote":1,"writesDone":false})"}) {
    platform::WriteAllBytes(Side(".dbuk-run"), unclear);
    EXPECT_EQ(GuardView(binder).Progress(), RunProgress::Writing) << unclear << ": counts as half-written";
  }
  // Only an empty marker counts as a run that never wrote.
  platform::WriteAllBytes(Side(".dbuk-run"), "");
  EXPECT_EQ(GuardView(binder).Progress(), RunProgress::NotWritten) << "made, never written: its run never wrote";
}

// The record that the binder is about to change cannot be written: the
// command stops before the change, the binder as it was.
TEST_F(GuardTest, AMarkerThatCannotTellOfTheChangeStopsTheCommand) {
  // Kept in an optional so the refusal starts inside the body, after Guarded has already created
  // and written the marker.
  std::optional<fixture::RefusedFileStep> refused;
  bool changed = false;
  EXPECT_EQ(Run([&] {
              // Refusing writes to the marker makes the record of the coming change fail. The edit
              // stops before it saves, and the body's next line never runs.
              refused.emplace("write " + Side(".dbuk-run"));
              EditSampleBinder(binder, "新しい名前");
              changed = true;
              return 0;
            }),
            ExitCode::kFailed);
  refused.reset();
  EXPECT_FALSE(changed);
  EXPECT_NE(lines.find("エラー: 進行中の目印に書き込めないため、バインダーを変える前に中止しました（book.xbd.dbuk-run）: "),
            std::string::npos)
      << lines;
  EXPECT_EQ(Bytes(binder), start);
  EXPECT_FALSE(Has(".dbuk-run"));
}

// A run keeping the older backup that finished its writes and died before it
// cleaned up: whatever command comes next, its copy of the binder is gone
// afterwards, as it would be had the run ended.
TEST_F(GuardTest, AFinishedRunKeepingTheBackupLeavesNoCopyAfterTheNextCommand) {
  struct Case {
    const char* what;
    std::function<int()> next;
  } cases[] = {
      {"a command that changes nothing", [&] { return Run([] { return int(ExitCode::kSuccess); }); }},
      {"restore",
       [&] {
         platform::ConsoleCapture capture;
         // The second way a next command can meet the dead run.
         return Program::Restore({"restore", binder});
       }},
  };
  for (const Case& c : cases) {
    SetUp();
    // Clears side files left by the previous case so each case starts with only the binder.
    for (const std::string& side : SideFiles(binder).All()) platform::DeleteFile(side);
    EarlierCommand();
    const std::string beforeKept = start;
    std::map<std::string, std::string> left;  // the side files as the run left them when it died
    // A keep-backup run over an existing backup keeps .dbuk as the older state and holds its own
    // copy of the binder elsewhere until it commits.
    EXPECT_EQ(Run(
                  [&] {
                    EditSampleBinder(binder, "控えを残す版");
                    Program::WritesDone();
                    for (const std::string& side : SideFiles(binder).All())
                      if (platform::FileExists(side)) left[side] = Bytes(side);
                    return int(ExitCode::kSuccess);
                  },
                  {"edit", "--keep-backup"}),
              ExitCode::kSuccess)
        << c.what;
    // Removes what the finished run cleaned up and rewrites the snapshot, so the side files are as
    // they were right after WritesDone, as if the process had died there.
    for (const std::string& side : SideFiles(binder).All()) platform::DeleteFile(side);
    for (const auto& [side, bytes] : left) platform::WriteAllBytes(side, bytes);
    // Confirms that the recreated files read as a run that finished its writes.
    ASSERT_EQ(GuardView(binder).Progress(), RunProgress::WritesDone) << c.what;

    EXPECT_EQ(c.next(), ExitCode::kSuccess) << c.what;
    for (const std::string& side : SideFiles(binder).All())
      EXPECT_FALSE(platform::FileExists(side) && Bytes(side) == beforeKept) << c.what << ": " << side << " is left";
    EXPECT_FALSE(Has(".dbuk-run")) << c.what;
  }
}

// An older backup that differs from the binder, and the marker of a run that
// died, in each state it can die in; then what follows.
struct DeadRun {
  const char* what;
  bool marker, wrote, done;
  // Only a marker that says wrote but not done marks a run as unfinished. The rerun then prints
  // the note and keeps the older backup.
  bool unfinished() const { return marker && wrote && !done; }
};
const DeadRun kDeadRuns[] = {
    {"no marker", false, false, false},
    {"died before writing", true, false, false},
    {"died while writing", true, true, false},
    {"died after its writes", true, true, true},
};

class DeadRunTest : public GuardTest {
 protected:
  void Arrange(const DeadRun& left) {
    for (const std::string& side : SideFiles(binder).All()) platform::DeleteFile(side);
    SetUp();
    EarlierCommand();
    older = Bytes(Side(".dbuk"));
    // The record is built even when no marker is written, so failure checks can compare against
    // it. left.wrote and left.done fill the wrote and writesDone fields.
    marker = Program::JsonBytes(MarkerJson{"update", "2024-05-06 07:08:09", 42, "WS01", "tanaka", left.wrote, left.done, ""});
    if (left.marker) platform::WriteAllBytes(Side(".dbuk-run"), marker);
  }
  std::string Note(const DeadRun& left) const {
    return left.unfinished() ? "  ※ 前回の更新が完了していません。控え「book.xbd.dbuk」はそのまま残します。\n" : "";
  }
  std::string older, marker;
};

TEST_F(DeadRunTest, ARerunBacksUpWhatTheBinderHolds) {
  for (const DeadRun& left : kDeadRuns) {
    Arrange(left);
    EXPECT_EQ(Run(EditThen(ExitCode::kSuccess)), ExitCode::kSuccess) << left.what;
    // After an unfinished run, the binder's state may be half-written, so it is not backed up over
    // the older backup, and no backup line prints.
    if (left.unfinished()) {
      EXPECT_EQ(lines, Note(left)) << left.what;
      EXPECT_EQ(Bytes(Side(".dbuk")), older) << left.what << ": the state before the unfinished run";
      EXPECT_FALSE(Has(".dbuk-old")) << left.what << ": only \"restore\" sets anything aside";
    } else {
      EXPECT_EQ(lines, "  更新前の控えを作りました: book.xbd.dbuk\n") << left.what;
      EXPECT_EQ(Bytes(Side(".dbuk")), start) << left.what;
    }
    EXPECT_FALSE(Has(".dbuk-run")) << left.what;
    EXPECT_FALSE(Has(".dbuk-undo")) << left.what << ": committed, its copy is the backup or gone";
    EXPECT_FALSE(Has(".dbuk-found")) << left.what;
  }
}

TEST_F(DeadRunTest, AFailedRerunKeepsBinderBackupAndTheStory) {
  for (const DeadRun& left : kDeadRuns) {
    // Refused before writing, and failed after writing.
    for (bool wrote : {false, true}) {
      Arrange(left);
      // With wrote false, the body fails before writing (code 1). With wrote true, it edits and
      // then returns 2.
      EXPECT_EQ(Run(wrote ? EditThen(ExitCode::kNotCollected) : [] { return int(ExitCode::kFailed); }),
                wrote ? ExitCode::kNotCollected : ExitCode::kFailed)
          << left.what;
      // rfind(note, 0) == 0 checks that lines starts with the note. An empty note always matches.
      EXPECT_EQ(lines.rfind(Note(left), 0), 0u) << left.what << "\n" << lines;
      EXPECT_EQ(Bytes(binder), start) << left.what << " " << wrote;
      EXPECT_EQ(Bytes(Side(".dbuk")), older) << left.what << " " << wrote << ": the restore point stays";
      EXPECT_FALSE(Has(".dbuk-undo")) << left.what;
      EXPECT_FALSE(Has(".dbuk-found")) << left.what;
      // A failed command leaves the marker as it found it.
      EXPECT_EQ(Has(".dbuk-run"), left.marker) << left.what << " " << wrote;
      if (left.marker) {
        EXPECT_EQ(Bytes(Side(".dbuk-run")), marker) << left.what << ": as it was found";
      }
    }
  }
}

TEST_F(DeadRunTest, RestorePutsTheBackupBackInEveryState) {
  for (const DeadRun& left : kDeadRuns) {
    Arrange(left);
    platform::ConsoleCapture capture;
    EXPECT_EQ(Program::Restore({"restore", binder}), ExitCode::kSuccess) << left.what;
    // restore brings back the older backup whatever the marker said.
    EXPECT_EQ(Bytes(binder), older) << left.what;
    // .dbuk-old receives the binder that restore replaced, which is start here.
    EXPECT_EQ(Bytes(Side(".dbuk-old")), start) << left.what;
    EXPECT_FALSE(Has(".dbuk-run")) << left.what;
  }
}

// A run that died with its copies beside the binder, as the guard leaves
// them: B0 the backup before it, B1 the binder before it, the binder
// half-written (or, with `done`, finished) by it.
class CopiesLeftTest : public GuardTest {
 protected:
  // With kept true, the dead run kept B0 as .dbuk and held B1 in .dbuk-undo. With kept false, it
  // moved B0 to .dbuk-older and wrote B1 as .dbuk.
  void Arrange(bool kept, bool done = false) {
    for (const std::string& side : SideFiles(binder).All()) platform::DeleteFile(side);
    SetUp();
    EarlierCommand();
    b0 = Bytes(Side(".dbuk"));
    b1 = Bytes(binder);
    MarkerJson record{"update", "2024-05-06 07:08:09", 42, "WS01", "tanaka", /*Wrote=*/true, done};
    if (kept) {
      platform::WriteAllBytes(Side(".dbuk-undo"), b1);
      record.Before = ".dbuk-undo";
      record.Keep = true;
    } else {
      platform::WriteAllBytes(Side(".dbuk-older"), b0);
      platform::WriteAllBytes(Side(".dbuk"), b1);
      record.Before = ".dbuk";
      record.Older = ".dbuk-older";
      record.OlderSha256 = shared::Sha256(Side(".dbuk-older"));
    }
    // The hash of B1, taken before the half-write that follows, which lets the guard check the
    // copy named by Before.
    record.BeforeSha256 = shared::Sha256(binder);
    EditSampleBinder(binder, "書きかけ");
    half = Bytes(binder);
    // The marker is written last, naming copies that are already in place.
    platform::WriteAllBytes(Side(".dbuk-run"), Program::JsonBytes(record));
  }
  int Restore() {
    platform::ConsoleCapture capture;
    int code = Program::Restore({"restore", binder});
    lines = capture.Text();
    return code;
  }
  std::string b0, b1, half;
};

// What a line names holds what the line says, at the moment it is printed.
TEST_F(GuardTest, EachLineTellsWhatItsFileHolds) {
  // The backup line: the backup is the binder before, the one it replaced aside.
  for (bool older : {false, true}) {
    SetUp();
    if (older) EarlierCommand();
    const std::string b0 = older ? Bytes(Side(".dbuk")) : "";
    EXPECT_EQ(Run([&] {
                platform::ConsoleCapture capture;
                // Opening for writing is enough to make the backup. The handle is closed unsaved,
                // so the binder stays as start.
                Program::OpenBinderForWrite(binder).Close();
                EXPECT_EQ(capture.Text(), "  更新前の控えを作りました: book.xbd.dbuk\n");
                EXPECT_EQ(Bytes(Side(".dbuk")), start) << older;
                // .dbuk-older exists only when there was a backup to replace, and it holds that
                // earlier backup, b0.
                EXPECT_EQ(Has(".dbuk-older"), older);
                if (older) EXPECT_EQ(Bytes(Side(".dbuk-older")), b0);
                EditSampleBinder(binder, "新しい名前");
                return ExitCode::kSuccess;
              }),
              ExitCode::kSuccess);
    EXPECT_EQ(Bytes(Side(".dbuk")), start) << older;
    EXPECT_FALSE(Has(".dbuk-older")) << older << ": the commit drops the replaced backup";
  }
  // The rollback line: the backup it names is there, the user's restore point.
  struct Failure {
    const char* what;
    bool older;
    std::vector<std::string> args;
  } failures[] = {
      {"the first command on the binder", false, {"edit"}},
      {"over an older backup", true, {"edit"}},
      {"keeping the older backup", true, {"edit", "--keep-backup"}},
  };
  for (const Failure& f : failures) {
    SetUp();
    for (const std::string& side : SideFiles(binder).All()) platform::DeleteFile(side);
    if (f.older) EarlierCommand();
    // The expected restore point: the older backup when one existed, otherwise start, which this
    // run's own backup captured.
    const std::string point = f.older ? Bytes(Side(".dbuk")) : start;
    EXPECT_EQ(Run(EditThen(ExitCode::kNotCollected), f.args), ExitCode::kNotCollected) << f.what;
    EXPECT_NE(lines.find("\n■ 失敗したため、更新前の状態に戻しました。（控え: book.xbd.dbuk は残しています）\n"),
              std::string::npos)
        << f.what << "\n" << lines;
    EXPECT_EQ(Bytes(Side(".dbuk")), point) << f.what;
    EXPECT_EQ(Bytes(binder), start) << f.what;
    // Rollback removes every copy of its own and the marker.
    for (const char* gone : {".dbuk-older", ".dbuk-undo", ".dbuk-new", ".dbuk-run"}) EXPECT_FALSE(Has(gone)) << f.what << gone;
  }
}

// A command after a run that died half-way commits by its own option, and
// does at its commit what its note says.
TEST_F(CopiesLeftTest, ATakeOverCommitsByItsOwnOption) {
  struct Case {
    bool deadKept, keep;
    std::string note;
    bool backupIsB1;  // else B0
  } cases[] = {
      {false, false, "控え「book.xbd.dbuk」はそのまま残します。", true},
      {false, true, "控え「book.xbd.dbuk」はそのまま残します。", true},
      {true, false, "その前の状態「book.xbd.dbuk-undo」を、この処理が終われば控えにします。", true},
      {true, true, "控え「book.xbd.dbuk」はそのまま残します。", false},
  };
  for (const Case& c : cases) {
    for (bool writes : {true, false}) {
      Arrange(c.deadKept);
      std::vector<std::string> args = {"update"};
      if (c.keep) args.push_back("--keep-backup");
      auto body = writes ? EditThen(ExitCode::kSuccess) : [] { return int(ExitCode::kSuccess); };
      EXPECT_EQ(Run(body, args), ExitCode::kSuccess);
      const std::string what = std::string(c.deadKept ? "kept" : "plain") + " then " + (c.keep ? "kept" : "plain") +
                               (writes ? "" : ", writing nothing");
      EXPECT_EQ(lines, "  ※ 前回の更新が完了していません。" + c.note + "\n") << what;
      // Only a kept dead run followed by a keep-backup command leaves B0 as the backup. In the
      // other three cases B1 ends up as the backup, through .dbuk-undo when the dead run kept the
      // backup.
      EXPECT_EQ(Bytes(Side(".dbuk")), c.backupIsB1 ? b1 : b0) << what;
      // A body that writes nothing leaves the half-written binder as the dead run left it.
      if (!writes) EXPECT_EQ(Bytes(binder), half) << what;
      // Settled, written or not: no marker and no copy of the dead run stays.
      for (const char* gone : {".dbuk-run", ".dbuk-undo", ".dbuk-older", ".dbuk-found"})
        EXPECT_FALSE(Has(gone)) << what << " " << gone;
    }
  }
}

// "restore" after a run that died half-way puts the binder before it back and
// leaves the backup as that run made it, so that it repeats; a half-written
// binder never takes the place of what an earlier "restore" set aside.
TEST_F(CopiesLeftTest, RestoreRepeatsAndKeepsWhatWasSetAside) {
  for (bool kept : {false, true}) {
    for (bool setAside : {false, true}) {
      Arrange(kept);
      if (setAside) platform::WriteAllBytes(Side(".dbuk-old"), "set aside by an earlier restore");
      const std::string what = std::string(kept ? "kept" : "plain") + (setAside ? ", set aside before" : "");
      EXPECT_EQ(Restore(), ExitCode::kSuccess) << what;
      EXPECT_EQ(Bytes(binder), b1) << what;
      // Beside a kept backup, B0 stays the backup. In the plain case restore leaves B1 as the
      // backup, so the next restore gives the same binder.
      EXPECT_EQ(Bytes(Side(".dbuk")), kept ? b0 : b1) << what;
      // The half-written bytes go to .dbuk-old only when no earlier restore set something aside
      // there.
      EXPECT_EQ(Bytes(Side(".dbuk-old")), setAside ? "set aside by an earlier restore" : half) << what;
      // The line saying the half-written state was not set aside appears exactly when .dbuk-old
      // was already taken.
      EXPECT_EQ(lines.find("書きかけの状態は退避していません") != std::string::npos, setAside) << what << "\n" << lines;
      EXPECT_FALSE(Has(".dbuk-run")) << what;
      if (kept) continue;  // beside a kept backup the next restore brings that backup, as without a dead run
      for (int again = 2; again <= 3; ++again) {
        EXPECT_EQ(Restore(), ExitCode::kSuccess) << what << " " << again;
        EXPECT_EQ(Bytes(binder), b1) << what << " " << again << ": the same backup again";
        EXPECT_EQ(Bytes(Side(".dbuk")), b1) << what << " " << again;
      }
    }
  }
}

TEST_F(GuardTest, StaleMarkerKeepsTheOlderBackupAndRollsBackOnlyThisCommand) {
  EarlierCommand();
  std::string older = Bytes(Side(".dbuk"));
  const std::string unfinished =
      Program::JsonBytes(MarkerJson{"update", "2024-05-06 07:08:09", 42, "WS01", "tanaka", true, false, ""});
  platform::WriteAllBytes(Side(".dbuk-run"), unfinished);
  // With an unfinished marker present, a failing run rolls back only its own edit and prints the
  // extra warning that the state it returned to may be incomplete.
  EXPECT_EQ(Run(EditThen(ExitCode::kNotCollected)), ExitCode::kNotCollected);
  EXPECT_EQ(lines,
            "  ※ 前回の更新が完了していません。控え「book.xbd.dbuk」はそのまま残します。\n"
            "\n■ 失敗したため、更新前の状態に戻しました。（控え: book.xbd.dbuk は残しています）\n"
            "  ※ 前回の更新が完了していなかったため、戻した状態も不完全かもしれません。控え「book.xbd.dbuk」に戻すには"
            "「更新前に戻す」を実行してください。\n");
  EXPECT_EQ(Bytes(binder), start) << "the earlier command's work survives";
  EXPECT_EQ(Bytes(Side(".dbuk")), older);
  EXPECT_EQ(Bytes(Side(".dbuk-run")), unfinished) << "the binder is as half-written as before: the marker stays as found";

  // A later successful run settles the dead run's marker but still leaves the older backup in
  // place.
  EXPECT_EQ(Run(EditThen(ExitCode::kSuccess)), ExitCode::kSuccess);
  EXPECT_EQ(Bytes(Side(".dbuk")), older);
  EXPECT_FALSE(Has(".dbuk-run"));
}

TEST_F(GuardTest, KeepBackupInAnyCaseAtAnyPosition) {
  EXPECT_TRUE(Program::KeepBackup({"update", "b.xbd", "--KEEP-Backup"}));
  EXPECT_TRUE(Program::KeepBackup({"--keep-backup", "update"}));
  // Only the exact word matches, in any letter case: a plural, a single dash or no dash does not.
  EXPECT_FALSE(Program::KeepBackup({"update", "--keep-backups", "-keep-backup", "keep-backup"}));

  // Without an existing backup one is made as usual.
  EXPECT_EQ(Run(EditThen(ExitCode::kSuccess), {"edit", "--Keep-Backup"}), ExitCode::kSuccess);
  // No backup existed yet, so the option did not prevent one.
  EXPECT_EQ(Bytes(Side(".dbuk")), start);
  start = Bytes(binder);
  std::string older = Bytes(Side(".dbuk"));
  for (int code : {ExitCode::kSuccess, ExitCode::kFailed}) {
    std::string before = Bytes(binder);
    EXPECT_EQ(Run(EditThen(code), {"edit", "x", "--KEEP-BACKUP"}), code);
    // With a backup present and the option given, no backup line prints, whether the run commits
    // or fails.
    EXPECT_EQ(lines.find("控えを作りました"), std::string::npos) << lines;
    EXPECT_EQ(Bytes(Side(".dbuk")), older);
    if (code == ExitCode::kFailed) {
      // Rollback returns to the binder before this run, which the run held in a copy of its own.
      EXPECT_EQ(Bytes(binder), before) << "not the older backup";
    }
  }
}

// A backup that a reader holds past the patience cannot move aside: the
// command stops before it writes, naming the holder, and the backup stays.
TEST_F(GuardTest, ABackupThatAReaderHoldsStopsTheCommandBeforeItWrites) {
  platform::WriteAllBytes(Side(".dbuk"), "old backup");
  {
    // The reader shares only reading, so moving the backup aside fails. InstantPatience makes the
    // guard give up at once.
    platform::File reader = platform::File::Open(Side(".dbuk"), platform::Access::Read, platform::Share::Read,
                                                 platform::Disposition::OpenExisting);
    EXPECT_EQ(Run(EditThen(ExitCode::kSuccess)), ExitCode::kFailed);
  }
  EXPECT_EQ(lines,
            "エラー: 更新前の控えを作れないため中止しました（book.xbd.dbuk）。「book.xbd.dbuk」をほかのプログラムが開いて"
            "います。閉じてからやり直してください。\n");
  EXPECT_EQ(Bytes(binder), start);
  EXPECT_EQ(Bytes(Side(".dbuk")), "old backup");
  EXPECT_FALSE(Has(".dbuk-older"));
  EXPECT_FALSE(Has(".dbuk-new"));
  EXPECT_FALSE(Has(".dbuk-run"));

  // With the reader's handle closed at the end of the block, the same run backs up normally.
  EXPECT_EQ(Run(EditThen(ExitCode::kSuccess)), ExitCode::kSuccess) << "once the reader is gone";
  EXPECT_EQ(Bytes(Side(".dbuk")), start);
  EXPECT_FALSE(Has(".dbuk-older"));
  EXPECT_FALSE(Has(".dbuk-run"));
}

// A backup that cannot be put in place, or that comes out short, stops the
// command before it changes anything.
TEST_F(GuardTest, BackupThatCannotBeMadeWholeStopsTheCommand) {
  // Active only in its own case and reset right after that run.
  std::optional<fixture::ShortCopy> shortCopy;
  const std::size_t size = start.size();
  struct Case {
    const char* what;
    std::function<void()> arrange;
    std::string message;
  } cases[] = {
      {"a folder of its name", [&] { platform::CreateDirectories(Side(".dbuk")); },
       "エラー: 更新前の控えを作れないため中止しました（book.xbd.dbuk）。同じ名前のフォルダがあります。"
       "フォルダの名前を変えてください。\n"},
      // The system reported the copy done, but it never reached its end.
      {"a copy cut short", [&] { shortCopy.emplace(); },
       "エラー: 更新前の控えが正しく作れませんでした（" + std::to_string(size / 2) + " / " + std::to_string(size) +
           " バイト）。中止します。\n"},
  };
  for (const Case& c : cases) {
    SetUp();
    c.arrange();
    EXPECT_EQ(Run(EditThen(0)), ExitCode::kFailed) << c.what;
    // Cleanup comes before the checks, so a failing check cannot leave the cut-short copy or the
    // folder for the next case.
    shortCopy.reset();
    if (platform::DirectoryExists(Side(".dbuk"))) platform::RemoveDirectory(Side(".dbuk"));
    EXPECT_EQ(lines, c.message) << c.what;
    EXPECT_EQ(lines.find(".dbuk-tmp"), std::string::npos) << c.what;
    EXPECT_EQ(Bytes(binder), start) << c.what;
    EXPECT_FALSE(Has(".dbuk-tmp")) << c.what;
    EXPECT_FALSE(Has(".dbuk-run")) << c.what;
    // A failed backup leaves no side file at all, not even the temporary one.
    for (const std::string& side : SideFiles(binder).All())
      EXPECT_FALSE(platform::Exists(side)) << c.what << ": " << side << " is left";
  }
}

// The close line only when another program holds the binder.
TEST_F(GuardTest, RollbackThatCannotCopyKeepsTheMarker) {
  struct Case {
    const char* what;
    bool viewer;
    std::string advice;
    platform::Share viewerShares = platform::Share::Read;
  } cases[] = {
      {"held by a viewer", true,
       "  「book.xbd」を閉じてから、「更新前に戻す」を実行するか、「book.xbd.dbuk」を「book.xbd」に名前変更してください。\n"},
      // Unreadable, it can never be taken for its copy.
      {"held by a viewer that shares nothing", true,
       "  「book.xbd」を閉じてから、「更新前に戻す」を実行するか、「book.xbd.dbuk」を「book.xbd」に名前変更してください。\n",
       platform::Share::None},
      {"the copy refused", false, "  「更新前に戻す」を実行するか、「book.xbd.dbuk」を「book.xbd」に名前変更してください。\n"},
  };
  for (const Case& c : cases) {
    SetUp();
    platform::DeleteFile(Side(".dbuk"));
    platform::DeleteFile(Side(".dbuk-run"));
    std::optional<platform::File> viewer;
    std::optional<fixture::RefusedFileStep> refused;
    EXPECT_EQ(Run([&] {
                EditSampleBinder(binder, "新しい名前");
                if (c.viewer) {
                  // The viewer opens the binder after the edit, so the rollback's copy back to the
                  // binder fails.
                  viewer = platform::File::Open(binder, platform::Access::Read, c.viewerShares,
                                                platform::Disposition::OpenExisting);
                } else {
                  // Refusing the copy to .dbuk-tmp makes the rollback fail without any other
                  // holder.
                  refused.emplace("copy " + Side(".dbuk-tmp"));
                }
                return ExitCode::kFailed;
              }),
              ExitCode::kFailed)
        << c.what;
    refused.reset();
    viewer.reset();
    // The advice line is the one that follows the first newline followed by two spaces.
    std::size_t second = lines.find("\n  ");
    ASSERT_NE(second, std::string::npos) << lines;
    // The rollback-failure line begins right after the first line, separated by one blank line.
    EXPECT_EQ(lines.find("\n■ 失敗しました。元に戻すこともできませんでした: "), lines.find('\n', 1) + 1) << lines;
    EXPECT_EQ(lines.substr(second + 1), c.advice) << c.what;
    // The marker stays, Stale and reading as Writing, so a later run or restore knows the binder
    // may be half-written.
    EXPECT_EQ(BinderGuard::MarkerHeld(binder), MarkerState::Stale) << c.what;
    EXPECT_EQ(GuardView(binder).Progress(), RunProgress::Writing) << c.what;
    EXPECT_EQ(Bytes(Side(".dbuk")), start) << c.what << ": the backup is the binder before";
    EXPECT_FALSE(Has(".dbuk-undo")) << c.what;
  }
}

// A save that failed as a whole (the disk is full) left the binder as it was:
// the rollback copies nothing, so it cannot fail for want of space, and the
// backup it replaced is the backup again.
TEST_F(GuardTest, RollbackOverAnUnchangedBinderCopiesNothing) {
  EarlierCommand();
  const std::string older = Bytes(Side(".dbuk"));
  int code;
  {
    // The backup's own copy goes through; a copy back would fail.
    fixture::RefusedFileStep refused("copy " + Side(".dbuk-tmp"), /*passes=*/1);
    platform::SetEnv("QM_XDW_FAULTS", "XDW_SaveDocument:1:-2147024784");  // the disk is full
    code = Run([&] {
      EditSampleBinder(binder, "新しい名前");
      return 0;
    });
    // Cleared inside the block, so the fault does not reach later tests.
    platform::SetEnv("QM_XDW_FAULTS", "");
  }
  EXPECT_EQ(code, ExitCode::kFailed);
  EXPECT_NE(lines.find("エラー: XDW_SaveDocument 失敗 rc=-2147024784 (0x80070070)\n"
                       "  ディスクの空き容量が足りません。空きを作ってからやり直してください。\n"),
            std::string::npos)
      << lines;
  EXPECT_NE(lines.find("\n■ 失敗したため、更新前の状態に戻しました。"), std::string::npos) << lines;
  EXPECT_EQ(lines.find("元に戻すこともできませんでした"), std::string::npos) << lines;
  EXPECT_EQ(Bytes(binder), start);
  EXPECT_EQ(Bytes(Side(".dbuk")), older) << "the restore point is the backup still";
  EXPECT_FALSE(Has(".dbuk-undo"));
  EXPECT_FALSE(Has(".dbuk-run"));
}

// What a run that died left to do and cannot be done now stops the next
// command before it starts, and the marker still tells it.
TEST_F(GuardTest, AFinishedCommitThatCannotBeMadeNowKeepsTheMarker) {
  EarlierCommand();
  const std::string older = Bytes(Side(".dbuk"));
  // Builds a run that died after finishing its writes: .dbuk-undo holds start, the binder holds
  // the finished edit, and the marker names .dbuk-undo with wrote and writesDone set.
  platform::WriteAllBytes(Side(".dbuk-undo"), start);
  EditSampleBinder(binder, "書き終えた");
  MarkerJson record{"update", "2024-05-06 07:08:09", 42, "WS01", "tanaka", true, true, ".dbuk-undo"};
  record.BeforeSha256 = shared::Sha256(Side(".dbuk-undo"));
  const std::string marker = Program::JsonBytes(record);
  platform::WriteAllBytes(Side(".dbuk-run"), marker);
  {
    // A reader on .dbuk blocks the commit that the dead run left to finish, so Guarded throws
    // before the body runs instead of returning a code.
    platform::File reader = platform::File::Open(Side(".dbuk"), platform::Access::Read, platform::Share::Read,
                                                 platform::Disposition::OpenExisting);
    try {
      Run(EditThen(ExitCode::kSuccess));
      ADD_FAILURE() << "no error";
    } catch (const OperationError& e) {
      EXPECT_EQ(std::string(e.what()), "前回の処理の後始末ができないため中止しました（book.xbd.dbuk）: 「book.xbd.dbuk」を"
                                       "ほかのプログラムが開いています。前回の処理が残したものはそのままです。");
    }
  }
  EXPECT_EQ(Bytes(Side(".dbuk-run")), marker);
  EXPECT_EQ(Bytes(Side(".dbuk")), older);
  EXPECT_EQ(Bytes(Side(".dbuk-undo")), start);
  // While that marker stands, the restore point is the dead run's .dbuk-undo, RestorePoint's first
  // choice.
  EXPECT_EQ(GuardView(binder).RestorePoint(), Side(".dbuk-undo"));

  EXPECT_EQ(Run(EditThen(ExitCode::kSuccess)), ExitCode::kSuccess) << "once the reader is gone";
  EXPECT_FALSE(Has(".dbuk-run"));
  EXPECT_FALSE(Has(".dbuk-undo"));
}

// A marker padded far past any record by earlier rewrites is cut back once
// the new record is whole, so it reads again.
TEST_F(GuardTest, ALongMarkerIsCutBackToItsRecord) {
  const std::string path = Side(".dbuk-run");
  // A valid object followed by 100 KiB of spaces, larger than ReadMarker accepts.
  platform::WriteAllBytes(path, R"({"command":"update"})" + std::string(100 * 1024, ' '));
  auto read = [&] {
    platform::File file = OpenMarkerToRead(path);
    return ReadMarker(file);
  };
  EXPECT_EQ(read(), std::nullopt) << "larger than any record";
  MarkerFile marker(platform::File::Open(path, platform::Access::ReadWrite, platform::Share::Read,
                                         platform::Disposition::OpenExisting));
  // Save writes the short record and cuts the file back to it, so the following read succeeds.
  marker.Save(R"({"command":"edit"})");
  marker.Close();
  EXPECT_EQ(read(), std::optional<std::string>(R"({"command":"edit"})"));
}

TEST_F(GuardTest, RollbackWithoutABackupKeepsTheMarker) {
  EXPECT_EQ(Run([&] {
              EditSampleBinder(binder, "新しい名前");
              platform::DeleteFile(Side(".dbuk"));
              return ExitCode::kFailed;
            }),
            ExitCode::kFailed);
  // After the backup line, a blank line and the message that no backup was found. The marker then
  // stays Stale.
  EXPECT_EQ(lines.substr(lines.find('\n') + 1), "\n■ 失敗しましたが、控えが見つからないため元に戻せませんでした。\n");
  EXPECT_EQ(BinderGuard::MarkerHeld(binder), MarkerState::Stale);
}

TEST_F(GuardTest, FailedCreationDeletesTheHalfMadeBinder) {
  // Without an existing binder there is nothing to back up. BeforeWrite only notes that the binder
  // is being created.
  platform::DeleteFile(binder);
  EXPECT_EQ(Run([&] {
              BinderGuard::Active()->BeforeWrite();
              fixture::MakeSampleBinder(binder);
              return ExitCode::kNotCollected;
            }),
            ExitCode::kNotCollected);
  // A failed creation deletes the new binder instead of restoring it, and leaves no backup or
  // marker.
  EXPECT_EQ(lines, "\n■ 失敗したため、作りかけのバインダーを削除しました。\n");
  EXPECT_FALSE(platform::FileExists(binder));
  EXPECT_FALSE(Has(".dbuk"));
  EXPECT_FALSE(Has(".dbuk-run"));
}

TEST_F(GuardTest, BinderHeldByAViewerIsRefusedInsideTheCommand) {
  platform::File viewer = platform::File::Open(binder, platform::Access::Read, platform::Share::Read,
                                               platform::Disposition::OpenExisting);
  // EnsureNotLocked inside EditSampleBinder's open refuses the binder before any backup is made.
  EXPECT_EQ(Run(EditThen(0)), ExitCode::kFailed);
  EXPECT_EQ(lines, "エラー: 「book.xbd」を閉じてください（DocuWorks などで開かれています）。\n");
  EXPECT_FALSE(Has(".dbuk"));
  EXPECT_FALSE(Has(".dbuk-run"));
}

TEST_F(GuardTest, MarkerThatCannotBeMadeIsAnErrorNotBusy) {
  // The folder does not exist, so the marker cannot be created.
  std::string nowhere = platform::FullPath(folder / "no such folder/book.xbd");
  try {
    Program::Guarded(nowhere, "edit", {"edit"}, [] { return 0; });
    ADD_FAILURE() << "no error";
  } catch (const OperationError& e) {
    // A marker that cannot be created is an error, never reported as busy.
    EXPECT_EQ(std::string(e.what()).rfind("このバインダーの進行中の目印を作れないため中止しました（book.xbd.dbuk-run）: ", 0), 0u)
        << e.what();
  }
  EXPECT_EQ(BinderGuard::MarkerHeld(nowhere), MarkerState::Absent);
}

TEST_F(GuardTest, OwnerOfAMarkerThatIsNotARecordIsEmpty) {
  struct Case {
    const char* what;
    std::string marker;
    std::string owner;
  } cases[] = {
      {"missing members", R"({"machine":"M","command":null})", "PC: M / 利用者:  / 処理:  / 開始: "},
      {"not JSON", "{\"machine\":", ""},
      {"an array", R"(["M"])", ""},
      {"a number member", R"({"machine":"M","user":7})", ""},
      {"an object member", R"({"machine":{"a":"b"}})", ""},
      {"deep nesting", R"({"machine":"M","x":)" + std::string(5000, '[') + std::string(5000, ']') + "}", ""},
      {"huge", R"({"machine":"M","x":")" + std::string(1 << 20, 'a') + "\"}", ""},
  };
  for (const Case& c : cases) {
    platform::WriteAllBytes(Side(".dbuk-run"), c.marker);
    EXPECT_EQ(BinderGuard::DescribeOwner(binder), c.owner) << c.what;
  }
  platform::DeleteFile(Side(".dbuk-run"));
  // With no marker file, the owner is empty.
  EXPECT_EQ(BinderGuard::DescribeOwner(binder), "");
}

TEST_F(GuardTest, ControlCharactersOfTheOwnerAreShownNotObeyed) {
  platform::WriteAllBytes(Side(".dbuk-run"),
                          R"({"machine":"PC\r\n■ 更新前の状態に戻しました","user":"a\u001b[2Jb\u007f","command":"x\u0085y\u2028z",)"
                          R"("startedAt":"\t2024"})");
  EXPECT_EQ(BinderGuard::DescribeOwner(binder),
            "PC: PC␍␊■ 更新前の状態に戻しました / 利用者: a␛[2Jb␡ / 処理: x\uFFFDy\uFFFDz / 開始: ␉2024");
  std::string busy = GuardView(binder).BusyLine();
  // None of these control characters reaches the printed busy line.
  EXPECT_EQ(busy.find_first_of("\r\n\x1b\t\x7f"), std::string::npos) << busy;
}

TEST_F(GuardTest, BackupTimeIsTheBackupsLastWriteInLocalTime) {
  // With no backup file, the stamp is the default one.
  EXPECT_EQ(BinderGuard::BackupTime(binder), BinderGuard::BackupStamp{});
  platform::WriteAllBytes(Side(".dbuk"), "x");
  // Sets a known UTC write time and expects it back converted by ToLocalTime.
  text::Ticks utc = text::FromCivil({2024, 3, 4, 5, 6, 7, 0});
  platform::SetLastWriteTimeUtc(Side(".dbuk"), utc);
  EXPECT_EQ(BinderGuard::BackupTime(binder), (BinderGuard::BackupStamp{true, platform::ToLocalTime(utc)}));
}

}  // namespace
}  // namespace folioset
