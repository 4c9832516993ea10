#include "folioset/core/guard/binder_guard.h"

#include <exception>
#include <utility>

#include "folioset/core/guard/whole_copy.h"
#include "folioset/core/json/app_json.h"
#include "folioset/core/xdw/document.h"
#include "folioset/core/operation_error.h"
#include "folioset/core/shared_helpers.h"
#include "platform/console.h"
#include "platform/error.h"
#include "platform/filesystem.h"
#include "platform/path.h"
#include "platform/system.h"
#include "shared/scoped_removal.h"
#include "text/one_line.h"

namespace folioset {
namespace {

BinderGuard* g_active = nullptr;

std::string NameOf(const std::string& path) { return platform::FileNameOf(path); }

void RemoveQuietly(const std::string& path) { shared::ScopedRemoval::File(path).Remove(); }

// Names the file the user knows, not the copy on its way there; a folder of
// that name is in the way rather than an access refused.
std::string BackupFailed(const std::string& target, const platform::PlatformError& error) {
  std::string head = "更新前の控えを作れないため中止しました（" + NameOf(target) + "）。";
  if (platform::DirectoryExists(target)) return head + "同じ名前のフォルダがあります。フォルダの名前を変えてください。";
  std::string reason = error.Code() != 0 ? platform::SystemMessage(error.Code()) + " : " + target : error.what();
  return head + "空き容量とフォルダの書き込み権限を確認してください。: " + reason + AccessHint::For(error);
}

bool HeldByAnotherProgram(const std::string& binder) {
  if (Xdw::Document::AHandleStayedOpen()) return false;
  try {
    platform::File::Open(binder, platform::Access::ReadWrite, platform::Share::None, platform::Disposition::OpenExisting);
    return false;
  } catch (const platform::PlatformError& e) {
    return e.Kind() == platform::ErrorKind::SharingViolation;
  }
}

// The backup step's copy beside its place, with its two refusals: a failed
// copy, a short one.
void CopyBeside(const std::string& binder, const std::string& to, const std::string& temp) {
  WholeCopy::Lengths lengths;
  try {
    lengths = WholeCopy::ToTemp(binder, temp);
  } catch (const platform::PlatformError& e) {
    throw OperationError(BackupFailed(to, e));
  }
  if (!lengths.Whole())
    throw OperationError("更新前の控えが正しく作れませんでした（" + std::to_string(lengths.copied) + " / " +
                         std::to_string(lengths.source) + " バイト）。中止します。");
}

}  // namespace

BinderGuard::BinderGuard(const std::string& binder, bool keepBackup)
    : BinderPath(binder),
      BackupPath(binder + ".dbuk"),
      MarkerPath(binder + ".dbuk-run"),
      files_(binder),
      existed_(platform::FileExists(binder)),
      keepOldBackup_(keepBackup) {}

BinderGuard::~BinderGuard() { Dispose(); }

BinderGuard* BinderGuard::Active() { return g_active; }

BinderGuard::Grab BinderGuard::TryGrabEx(const std::string& path, bool create) {
  Grab grab;
  try {
    grab.Marker = platform::File::OpenRefusingLinks(
        path, platform::Access::ReadWrite, platform::Share::Read,
        create ? platform::Disposition::OpenAlways : platform::Disposition::OpenExisting, /*deletable=*/true);
  } catch (const platform::PlatformError& e) {
    switch (e.Kind()) {
      case platform::ErrorKind::SharingViolation:
        break;
      case platform::ErrorKind::AccessDenied:
        grab.AccessDenied = true;
        break;
      case platform::ErrorKind::NotFound:
        if (!create) {
          grab.Missing = true;
          break;
        }
        throw;
      default:
        throw;
    }
  }
  return grab;
}

bool BinderGuard::Delete(const std::string& path) {
  try {
    platform::DeleteFile(path);
  } catch (const platform::PlatformError&) {
    return false;
  }
  return !platform::FileExists(path);
}

std::unique_ptr<BinderGuard> BinderGuard::TakeMarker(const std::string& binder, bool keepBackup) {
  std::string marker = binder + ".dbuk-run";
  RefuseWhatIsInTheWay({&marker});
  bool existed = platform::FileExists(marker);
  Grab grab;
  try {
    grab = TryGrabEx(marker, /*create=*/true);
  } catch (const platform::PlatformError& e) {
    throw OperationError("このバインダーの進行中の目印を作れないため中止しました（" + NameOf(marker) + "）: " +
                         e.what() + AccessHint::For(e));
  }
  if (grab.AccessDenied) {
    platform::PlatformError denied(platform::ErrorKind::AccessDenied, "");
    throw OperationError("このバインダーのあるフォルダに書き込めないため中止しました（" + NameOf(marker) + "）。" +
                         AccessHint::For(denied));
  }
  if (!grab.Marker.IsOpen()) return nullptr;
  std::unique_ptr<BinderGuard> guard(new BinderGuard(binder, keepBackup));
  guard->marker_ = MarkerFile(std::move(grab.Marker));
  if (existed) {
    guard->foundBytes_ = guard->marker_.ReadFound();
    guard->found_ = ReadLeftRun(guard->files_, guard->foundBytes_);
  }
  return guard;
}

bool BinderGuard::FoundUnfinished() const { return found_ && found_->Progress == RunProgress::Writing; }

// What "restore" left when it died after putting the backup in place: what it
// set aside goes where it belongs, and the backup that a run it undid had
// replaced is the backup again.
void BinderGuard::FinishLeftRestore() {
  if (!found_ || found_->Command != "restore") return;
  try {
    if (platform::FileExists(files_.SetAsideNext)) {
      if (WholeCopy::SameBytesIfReadable(files_.Binder, files_.Backup)) {
        platform::MoveReplace(files_.SetAsideNext, files_.SetAside);
      } else {
        platform::DeleteFile(files_.SetAsideNext);  // it never got as far as the binder
      }
    }
    if (found_->Progress == RunProgress::WritesDone && platform::FileExists(files_.Previous))
      platform::MoveReplace(files_.Previous, files_.Backup);
  } catch (const platform::PlatformError& e) {
    throw OperationError("前回の「更新前に戻す」の後始末ができないため中止しました: " + std::string(e.what()) +
                         AccessHint::For(e));
  }
}

// A run that died before it changed the binder leaves the restore point it
// had set aside: it is the backup again, as if that run had not started.
void BinderGuard::RecoverFoundRun() {
  FinishLeftRestore();
  if (!found_ || found_->Progress != RunProgress::NotWritten) return;
  if (!PutPreviousBackupBack())
    throw OperationError("前回の処理が残した控え「" + NameOf(files_.Previous) + "」を「" + NameOf(files_.Backup) +
                         "」に戻せないため中止しました。");
}

std::unique_ptr<BinderGuard> BinderGuard::Begin(const std::string& binder, const std::string& command,
                                                bool keepBackup) {
  std::unique_ptr<BinderGuard> guard = TakeMarker(binder, keepBackup);
  if (!guard) return nullptr;
  const SideFiles& f = guard->files_;
  RefuseWhatIsInTheWay({&f.Previous, &f.Undo, &f.CopyTemp, &f.UndoTemp});
  guard->RecoverFoundRun();
  // Only a run that may have left the binder half-written makes the next one
  // keep the backup from before it.
  if (guard->FoundUnfinished() && platform::FileExists(guard->BackupPath)) {
    guard->keepOldBackup_ = true;
    platform::WriteLine("  ※ 前回の更新が完了していません。控え「" + NameOf(guard->BackupPath) +
                        "」はそのまま残します。");
  }
  guard->owner_.Wrote = guard->FoundUnfinished();
  guard->WriteOwner(command);
  g_active = guard.get();
  return guard;
}

std::unique_ptr<BinderGuard> BinderGuard::Hold(const std::string& binder, const std::string& command) {
  std::unique_ptr<BinderGuard> guard = TakeMarker(binder, /*keepBackup=*/true);
  if (!guard) return nullptr;
  guard->restoring_ = true;
  guard->owner_.Wrote = guard->FoundUnfinished();
  guard->WriteOwner(command);
  return guard;
}

void BinderGuard::NoteMarkerFailure(const std::exception& error) {
  platform::WriteLine(std::string("  ※ 進行中の目印に書き込めませんでした: ") + error.what());
}

void BinderGuard::SaveOwner() {
  try {
    marker_.Save(Program::JsonBytes(owner_));
  } catch (const platform::PlatformError& e) {
    NoteMarkerFailure(e);
  }
}

// For the record that the binder is about to change: without it a death would
// tell an untrue story, so the command stops instead.
void BinderGuard::SaveOwnerOrStop() {
  try {
    marker_.Save(Program::JsonBytes(owner_));
  } catch (const platform::PlatformError& e) {
    throw OperationError("進行中の目印に書き込めないため、バインダーを変える前に中止しました（" + NameOf(MarkerPath) +
                         "）: " + e.what() + AccessHint::For(e));
  }
}

void BinderGuard::WriteOwner(const std::string& command) {
  owner_.Command = command;
  owner_.StartedAt = text::SecondText(platform::ToLocalTime(platform::UtcNow()));
  owner_.Pid = platform::ProcessId();
  owner_.Machine = platform::MachineName();
  owner_.User = platform::UserName();
  SaveOwner();
}

// The binder copied to the backup; the backup it replaces waits beside until
// the command commits.
void BinderGuard::ReplaceBackup() {
  CopyBeside(BinderPath, BackupPath, files_.CopyTemp);
  auto copy = shared::ScopedRemoval::File(files_.CopyTemp);
  try {
    if (platform::FileExists(BackupPath)) {
      platform::MoveReplace(BackupPath, files_.Previous);
    } else {
      platform::DeleteFile(files_.Previous);  // none of this run's: never to be put back
    }
    platform::MoveReplace(files_.CopyTemp, BackupPath);
    copy.Keep();
  } catch (const platform::PlatformError& e) {
    copy.Remove();
    PutPreviousBackupBack();
    throw OperationError(BackupFailed(BackupPath, e));
  }
}

bool BinderGuard::PutPreviousBackupBack() {
  try {
    if (platform::FileExists(files_.Previous)) platform::MoveReplace(files_.Previous, BackupPath);
    return true;
  } catch (const platform::PlatformError&) {
    return false;  // it stays beside under its own name, and the marker tells
  }
}

// The older backup stays what "restore" puts back; a failure of this command
// puts back the binder as it is now, from a copy of its own.
void BinderGuard::MakeUndoCopy() {
  CopyBeside(BinderPath, files_.Undo, files_.UndoTemp);
  try {
    WholeCopy::PutInPlace(files_.UndoTemp, files_.Undo);
  } catch (const platform::PlatformError& e) {
    throw OperationError(BackupFailed(files_.Undo, e));
  }
}

void BinderGuard::BeforeWrite() {
  if (phase_ != Phase::Holding) return;
  if (!existed_) {
    before_ = "none";
  } else if (keepOldBackup_ && platform::FileExists(BackupPath)) {
    MakeUndoCopy();
    before_ = files_.SuffixOf(files_.Undo);
  } else {
    ReplaceBackup();
    before_ = files_.SuffixOf(BackupPath);
    platform::WriteLine("  更新前の控えを作りました: " + NameOf(BackupPath));
  }
  phase_ = Phase::BackedUp;
}

void BinderGuard::BeforeChange() {
  if (phase_ == Phase::Holding) BeforeWrite();
  if (phase_ != Phase::BackedUp) return;
  owner_.Wrote = true;
  // After an unfinished run the binder may be half-written even where it
  // equals this command's copy: no comparison may tell it unchanged.
  owner_.Before = FoundUnfinished() ? "" : before_;
  SaveOwnerOrStop();
  phase_ = Phase::Changing;
}

void BinderGuard::WritesDone() {
  if (released_ || (phase_ != Phase::BackedUp && phase_ != Phase::Changing)) return;
  owner_.WritesDone = true;
  SaveOwner();
  phase_ = Phase::Done;
}

void BinderGuard::ReleaseMarker(bool deleteFile) {
  if (released_) return;
  released_ = true;
  if (deleteFile && marker_.IsOpen() && marker_.DeleteAndClose()) return;
  marker_.Close();
  if (deleteFile) Delete(MarkerPath);
}

// The binder is as the marker found it: so is the marker's story.
void BinderGuard::TellFoundStoryAgain() {
  try {
    if (foundBytes_) marker_.Save(*foundBytes_);
  } catch (const platform::PlatformError&) {
    // Its own record carries the same story.
  }
}

// A command that wrote nothing leaves a marker that tells of an earlier run's
// writes as it found it; a marker of a run that never wrote goes.
void BinderGuard::FinishUntouched() {
  if (found_ && found_->Progress != RunProgress::NotWritten) {
    TellFoundStoryAgain();
    ReleaseMarker(/*deleteFile=*/false);
    return;
  }
  ReleaseMarker(/*deleteFile=*/true);
}

// Once a command commits, a backup set aside by it or by a run that died is
// nobody's restore point any more, nor is a copy of the binder before it.
void BinderGuard::FinishCommitted() {
  WritesDone();
  RemoveQuietly(files_.Previous);
  RemoveQuietly(files_.Undo);
  ReleaseMarker(/*deleteFile=*/true);
}

void BinderGuard::DeleteHalfMade() {
  if (platform::FileExists(BinderPath)) {
    if (Delete(BinderPath)) {
      platform::WriteLine("\n■ 失敗したため、作りかけのバインダーを削除しました。");
    } else {
      platform::WriteLine("\n■ 失敗しました。作りかけの「" + NameOf(BinderPath) + "」が残っています。");
    }
  }
  ReleaseMarker(/*deleteFile=*/true);
}

void BinderGuard::ReportFailedRollBack(const std::string& source, const std::exception& error) {
  std::string binder = NameOf(BinderPath);
  platform::WriteLine(std::string("\n■ 失敗しました。元に戻すこともできませんでした: ") + error.what());
  // Closing the binder helps only when another program holds it.
  bool held = HeldByAnotherProgram(BinderPath);
  platform::WriteLine("  " + (held ? "「" + binder + "」を閉じてから、" : std::string()) + "「更新前に戻す」を実行するか、「" +
                      NameOf(source) + "」を" + "「" + binder + "」に名前変更してください。");
}

void BinderGuard::RollBack() {
  const std::string source = files_.BySuffix(before_);
  if (phase_ == Phase::Done) {
    // A death in the copy back must not read as a finished command.
    owner_.WritesDone = false;
    try {
      marker_.Save(Program::JsonBytes(owner_));
    } catch (const platform::PlatformError& e) {
      ReportFailedRollBack(source, e);
      ReleaseMarker(/*deleteFile=*/false);
      return;
    }
  }
  if (phase_ != Phase::BackedUp) {
    if (!platform::FileExists(source)) {
      platform::WriteLine("\n■ 失敗しましたが、控えが見つからないため元に戻せませんでした。");
      // The binder may be half-written: the marker stays for "status" to report.
      ReleaseMarker(/*deleteFile=*/false);
      return;
    }
    // A binder that never changed (a save that failed as a whole) needs no copy.
    if (!WholeCopy::SameBytesIfReadable(BinderPath, source)) {
      try {
        WholeCopy::Make(source, BinderPath, files_.CopyTemp);
      } catch (const std::exception& e) {
        ReportFailedRollBack(source, e);
        ReleaseMarker(/*deleteFile=*/false);
        return;
      }
    }
  }
  // The binder is as this command found it.
  if (FoundUnfinished()) {
    TellFoundStoryAgain();
  } else {
    owner_.Wrote = false;
    owner_.WritesDone = false;
    SaveOwner();
  }
  bool allBack = before_ != files_.SuffixOf(BackupPath) || PutPreviousBackupBack();
  if (before_ == files_.SuffixOf(files_.Undo)) RemoveQuietly(files_.Undo);
  platform::WriteLine("\n■ 失敗したため、更新前の状態に戻しました。（控え: " + NameOf(BackupPath) + " は残しています）");
  if (FoundUnfinished() && keepOldBackup_) {
    platform::WriteLine("  ※ 前回の更新が完了していなかったため、戻した状態も不完全かもしれません。控え「" +
                        NameOf(BackupPath) + "」に戻すには「更新前に戻す」を実行してください。");
  }
  ReleaseMarker(/*deleteFile=*/allBack && !FoundUnfinished());
}

void BinderGuard::Dispose() {
  if (phase_ == Phase::Ended) return;
  if (g_active == this) g_active = nullptr;
  if (restoring_) {
    // "restore" that stopped after it recorded its change keeps its marker, so
    // that the next "restore" finishes what it began.
    if (phase_ == Phase::Holding) {
      FinishUntouched();
    } else {
      ReleaseMarker(/*deleteFile=*/false);
    }
  } else if (phase_ == Phase::Holding) {
    FinishUntouched();
  } else if (committed_) {
    FinishCommitted();
  } else if (existed_) {
    RollBack();
  } else {
    DeleteHalfMade();
  }
  phase_ = Phase::Ended;
}

MarkerState BinderGuard::MarkerHeld(const std::string& binder) {
  std::string marker = binder + ".dbuk-run";
  if (!platform::FileExists(marker)) return MarkerState::Absent;
  try {
    Grab probe = TryGrabEx(marker, /*create=*/false);
    if (probe.Marker.IsOpen()) return MarkerState::Stale;
    return probe.Busy() ? MarkerState::Held : MarkerState::Absent;
  } catch (const platform::PlatformError&) {
    return MarkerState::Absent;  // cannot tell: only a sharing violation means held
  }
}

RunProgress BinderGuard::Progress(const std::string& binder) {
  SideFiles files(binder);
  if (!platform::FileExists(files.Marker)) return RunProgress::NotWritten;
  return ReadLeftRun(files, ReadMarker(files.Marker)).Progress;
}

std::string BinderGuard::DescribeOwner(const std::string& binder) {
  std::optional<std::string> bytes = ReadMarker(binder + ".dbuk-run");
  if (!bytes) return "";
  text::JsonValue root;
  try {
    root = text::ParseJson(*bytes);
  } catch (const text::JsonError&) {
    return "";
  }
  if (!root.IsObject()) return "";
  std::string parts[4];
  const char* names[4] = {"machine", "user", "command", "startedAt"};
  for (int i = 0; i < 4; ++i) {
    const text::JsonValue* v = root.Find(names[i]);
    if (!v || v->IsNull()) continue;
    if (!v->IsString()) return "";
    parts[i] = text::OnOneLine(v->AsString());
  }
  return "PC: " + parts[0] + " / 利用者: " + parts[1] + " / 処理: " + parts[2] + " / 開始: " + parts[3];
}

std::string BinderGuard::BusyLine(const std::string& binder) {
  std::string owner = DescribeOwner(binder);
  return "✘ このバインダーは別の処理が更新中です" + (owner.empty() ? "" : "（" + owner + "）") + "。";
}

BinderGuard::BackupStamp BinderGuard::BackupTime(const std::string& binder) {
  SideFiles files(binder);
  try {
    // While a command replaces the backup, after one that died before it
    // changed the binder, and after a "restore" that died before it put back
    // the backup an unfinished run had replaced, the restore point waits
    // under its own name.
    bool waiting = platform::FileExists(files.Previous) && !platform::FileExists(files.Backup);
    if (platform::FileExists(files.Previous) && !waiting && MarkerHeld(binder) == MarkerState::Stale) {
      LeftRun left = ReadLeftRun(files, ReadMarker(files.Marker));
      waiting = left.Progress == RunProgress::NotWritten ||
                (left.Command == "restore" && left.Progress == RunProgress::WritesDone);
    }
    std::string point = waiting ? files.Previous : files.Backup;
    if (!platform::FileExists(point)) return {};
    return {true, platform::ToLocalTime(platform::LastWriteTimeUtc(point))};
  } catch (const platform::PlatformError&) {
    return {};
  }
}

}  // namespace folioset
