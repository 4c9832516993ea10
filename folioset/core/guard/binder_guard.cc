#include "folioset/core/guard/binder_guard.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "folioset/core/guard/whole_copy.h"
#include "folioset/core/json/app_json.h"
#include "folioset/core/operation_error.h"
#include "folioset/core/shared_helpers.h"
#include "folioset/core/sharing_patience.h"
#include "folioset/core/xdw/document.h"
#include "platform/console.h"
#include "platform/error.h"
#include "platform/filesystem.h"
#include "platform/path.h"
#include "platform/system.h"
#include "shared/scoped_removal.h"

namespace folioset {
namespace {

BinderGuard* g_active = nullptr;

std::string NameOf(const std::string& path) { return platform::FileNameOf(path); }

void RemoveQuietly(const std::string& path) { shared::ScopedRemoval::File(path).Remove(); }

// Names the file the user knows, not the copy on its way there, and what
// stands in the way where something does.
std::string BackupFailed(const std::string& target, const std::string& temp, const platform::PlatformError& error) {
  std::string head = "更新前の控えを作れないため中止しました（" + NameOf(target) + "）。";
  if (platform::DirectoryExists(target)) return head + "同じ名前のフォルダがあります。フォルダの名前を変えてください。";
  if (error.Kind() == platform::ErrorKind::SharingViolation)
    return head + "「" + NameOf(target) + "」をほかのプログラムが開いています。閉じてからやり直してください。";
  for (const std::string* side : {&target, &temp})
    if (std::optional<std::string> thing = InTheWay(*side, error)) return *thing;
  std::string reason = error.Code() != 0 ? platform::SystemMessage(error.Code()) + " : " + target : error.what();
  return head + "空き容量とフォルダの書き込み権限を確認してください。: " + reason + AccessHint::For(error);
}

bool HeldElsewhere(const std::string& path) {
  try {
    platform::File::Open(path, platform::Access::ReadWrite, platform::Share::None, platform::Disposition::OpenExisting);
    return false;
  } catch (const platform::PlatformError& e) {
    return e.Kind() == platform::ErrorKind::SharingViolation;
  }
}

// Why a move onto a side file did not happen: a system refuses a move onto a
// file that another program has open, and that is the cause to name.
std::string MoveFailed(const std::string& target, const platform::PlatformError& error) {
  if (std::optional<std::string> thing = InTheWay(target, error)) return *thing;
  if (error.Kind() == platform::ErrorKind::SharingViolation || HeldElsewhere(target))
    return "「" + NameOf(target) + "」をほかのプログラムが開いています";
  return std::string(error.what()) + AccessHint::For(error);
}

bool HeldByAnotherProgram(const std::string& binder) {
  return !Xdw::Document::AHandleStayedOpen() && HeldElsewhere(binder);
}

// The marker, a reader's brief look at it waited for.
BinderGuard::Grab GrabMarker(const std::string& marker) {
  SharingPatience patience;
  for (;;) {
    BinderGuard::Grab grab = BinderGuard::TryGrabEx(marker, /*create=*/true);
    if (!grab.Busy() || !patience.Again()) return grab;
  }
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

// Takes the marker, refuses what is in the way, deals with what an earlier
// run left and only then writes this run's record over that run's, carrying
// over the changes it must not lose.
std::unique_ptr<BinderGuard> BinderGuard::TakeOver(const std::string& binder, const std::string& command,
                                                   bool keepBackup, bool restoring) {
  SideFiles files(binder);
  const std::string untouched = restoring ? "「" + NameOf(binder) + "」は元のままです。" : "";
  RefuseWhatIsInTheWay({files.Marker}, untouched);
  bool existed = platform::FileExists(files.Marker);
  Grab grab;
  try {
    grab = GrabMarker(files.Marker);
  } catch (const platform::PlatformError& e) {
    if (std::optional<std::string> thing = InTheWay(files.Marker, e)) throw OperationError(*thing);
    throw OperationError("このバインダーの進行中の目印を作れないため中止しました（" + NameOf(files.Marker) + "）: " +
                         e.what() + AccessHint::For(e));
  }
  if (grab.AccessDenied) {
    platform::PlatformError denied(platform::ErrorKind::AccessDenied, "");
    if (std::optional<std::string> thing = InTheWay(files.Marker, denied)) throw OperationError(*thing);
    throw OperationError("このバインダーのあるフォルダに書き込めないため中止しました（" + NameOf(files.Marker) + "）。" +
                         AccessHint::For(denied));
  }
  if (!grab.Marker.IsOpen()) return nullptr;
  std::unique_ptr<BinderGuard> guard(new BinderGuard(binder, keepBackup));
  guard->marker_ = MarkerFile(std::move(grab.Marker));
  guard->restoring_ = restoring;
  if (existed) {
    guard->foundBytes_ = guard->marker_.ReadFound();
    guard->found_ = ReadLeftRun(guard->files_, guard->foundBytes_);
    // Who holds the marker is told at once; what happened stays the dead
    // run's story until it has been dealt with.
    guard->owner_ = guard->found_->Story;
  }
  // A command judges the backup at its backup step, where it tells what is
  // wrong with it; "restore" reads it first.
  std::vector<std::string> written = files.Written();
  if (!restoring) written.erase(std::remove(written.begin(), written.end(), files.Backup), written.end());
  RefuseWhatIsInTheWay(written, untouched);
  guard->WriteOwner(command);
  guard->SettleFoundRun();
  MarkerJson own = OwnerOf(guard->owner_);
  const PendingChanges& taken = guard->taken_;
  own.Wrote = taken.Changed;
  own.Before = guard->files_.SuffixOf(taken.Undo);
  own.BeforeSha256 = taken.UndoSha256;
  own.Keep = keepBackup;
  own.Older = guard->files_.SuffixOf(taken.Older);
  own.OlderSha256 = taken.OlderSha256;
  guard->owner_ = own;
  if (existed) guard->SaveOwner();
  return guard;
}

// A finished commit or "restore" is finished, a run that never changed the
// binder gets its backup back, copies nobody needs go, and changes a run left
// half-made are taken over. Until this run's own record is written the
// earlier one's story stays, so a death here repeats this next time.
void BinderGuard::SettleFoundRun() {
  if (!found_) return;
  std::string target;
  try {
    if (!found_->ToBackup.empty()) WholeCopy::MoveOnto(found_->ToBackup, target = BackupPath);
    if (!found_->ToSetAside.empty()) WholeCopy::MoveOnto(found_->ToSetAside, target = files_.SetAside);
    for (const std::string& copy : found_->Drop) platform::DeleteFile(target = copy);
  } catch (const platform::PlatformError& e) {
    throw OperationError("前回の処理の後始末ができないため中止しました（" + NameOf(target) + "）: " +
                         MoveFailed(target, e) + "。前回の処理が残したものはそのままです。");
  }
  // Copies on their way belong to no run any more.
  for (const std::string* temp :
       {&files_.CopyTemp, &files_.BackupTemp, &files_.UndoTemp, &files_.FoundTemp, &files_.SetAsideTemp})
    RemoveQuietly(*temp);
  taken_ = found_->Pending;
}

std::unique_ptr<BinderGuard> BinderGuard::Begin(const std::string& binder, const std::string& command,
                                                bool keepBackup) {
  std::unique_ptr<BinderGuard> guard = TakeOver(binder, command, keepBackup, /*restoring=*/false);
  if (!guard) return nullptr;
  if (guard->taken_.Changed) {
    std::string note = "  ※ 前回の更新が完了していません。";
    if (guard->BeforeIsUndo() && !keepBackup) {
      note += "その前の状態「" + NameOf(guard->taken_.Undo) + "」を、この処理が終われば控えにします。";
    } else if (platform::FileExists(guard->BackupPath)) {
      note += "控え「" + NameOf(guard->BackupPath) + "」はそのまま残します。";
    }
    platform::WriteLine(note);
  }
  g_active = guard.get();
  return guard;
}

std::unique_ptr<BinderGuard> BinderGuard::Hold(const std::string& binder, const std::string& command) {
  return TakeOver(binder, command, /*keepBackup=*/true, /*restoring=*/true);
}

void BinderGuard::SaveOwner() {
  try {
    marker_.Save(Program::JsonBytes(owner_));
  } catch (const platform::PlatformError& e) {
    platform::WriteLine(std::string("  ※ 進行中の目印に書き込めませんでした: ") + e.what());
  }
}

// For a record that must stand before a step: without it a death would tell
// an untrue story, so the command stops instead.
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

bool BinderGuard::BeforeIsUndo() const { return owner_.Before == files_.SuffixOf(files_.Undo); }

// The binder copied whole to `to`, through `temp`, each read through the open
// it was judged on; gives the copy's digest. Refused as a failed or a short copy.
std::string BinderGuard::CopyOfBinder(const std::string& to, const std::string& temp) {
  WholeCopy::Copy copy = CopyToTemp(to, temp);
  try {
    WholeCopy::PutInPlace(copy, temp, to);
  } catch (const platform::PlatformError& e) {
    throw OperationError(BackupFailed(to, temp, e));
  }
  return copy.sha256;
}

// The binder copied whole to `temp`, on its way to `to`.
WholeCopy::Copy BinderGuard::CopyToTemp(const std::string& to, const std::string& temp) {
  WholeCopy::Copy copy;
  try {
    platform::File binder = WholeCopy::OpenBinder(BinderPath);
    copy = WholeCopy::ToTemp(binder, temp);
  } catch (const platform::PlatformError& e) {
    throw OperationError(BackupFailed(to, temp, e));
  }
  if (!copy.lengths.Whole())
    throw OperationError("更新前の控えが正しく作れませんでした（" + std::to_string(copy.lengths.copied) + " / " +
                         std::to_string(copy.lengths.source) + " バイト）。中止します。");
  return copy;
}

// The backup of the binder as it is now. The backup it replaces moves aside
// only once the record names it with its digest, and comes back if the new
// one cannot be put in its place.
void BinderGuard::MakeBackup() {
  if (platform::DirectoryExists(BackupPath))
    throw OperationError(BackupFailed(BackupPath, files_.BackupTemp, platform::PlatformError(platform::ErrorKind::Other, "")));
  WholeCopy::Copy copy = CopyToTemp(BackupPath, files_.BackupTemp);
  ownSha256_ = copy.sha256;
  owner_.Before = files_.SuffixOf(BackupPath);
  owner_.BeforeSha256 = ownSha256_;
  owner_.Keep = false;
  if (platform::Exists(BackupPath)) {
    try {
      platform::File older = WholeCopy::OpenSide(BackupPath);
      owner_.Older = files_.SuffixOf(files_.Older);
      owner_.OlderSha256 = WholeCopy::Digest(older);
      SaveOwnerOrStop();
      WholeCopy::MoveOnto(older, BackupPath, files_.Older);
      olderAside_ = true;
    } catch (const platform::PlatformError& e) {
      copy.file.DeleteAndClose();
      throw OperationError(BackupFailed(BackupPath, files_.Older, e));
    } catch (const OperationError&) {
      copy.file.DeleteAndClose();
      throw;
    }
  }
  try {
    WholeCopy::PutInPlace(copy, files_.BackupTemp, BackupPath);
  } catch (const platform::PlatformError& e) {
    PutOlderBack();
    throw OperationError(BackupFailed(BackupPath, files_.BackupTemp, e));
  }
  platform::WriteLine("  更新前の控えを作りました: " + NameOf(BackupPath));
}

// The backup the backup step replaced is the backup again; where that cannot
// be, it stays aside, named by the record, for the next run to put back.
void BinderGuard::PutOlderBack() {
  if (!olderAside_) return;
  WholeCopy::MoveOnto(files_.Older, BackupPath);
  olderAside_ = false;
}

// Beside an older backup that is kept: the state before this command, for
// its rollback.
void BinderGuard::MakeUndoCopy() {
  ownSha256_ = CopyOfBinder(files_.Undo, files_.UndoTemp);
  owner_.Before = files_.SuffixOf(files_.Undo);
  owner_.BeforeSha256 = ownSha256_;
  owner_.Keep = true;
}

// After a run that died while changing the binder, its state before stays
// where it is; this command's rollback needs the binder as it found it.
void BinderGuard::MakeFoundCopy() {
  ownSha256_ = CopyOfBinder(files_.Found, files_.FoundTemp);
  owner_.Found = files_.SuffixOf(files_.Found);
}

std::string BinderGuard::OwnCopy() const {
  if (taken_.Changed) return files_.Found;
  return BeforeIsUndo() ? files_.Undo : BackupPath;
}

void BinderGuard::BeforeWrite() {
  if (phase_ != Phase::Holding) return;
  if (!existed_) {
    owner_.Before = "none";
  } else if (taken_.Changed) {
    MakeFoundCopy();
  } else if (keepOldBackup_ && platform::FileExists(BackupPath)) {
    MakeUndoCopy();
  } else {
    MakeBackup();
  }
  phase_ = Phase::BackedUp;
}

void BinderGuard::BeforeChange() {
  if (phase_ == Phase::Holding) BeforeWrite();
  if (phase_ != Phase::BackedUp) return;
  owner_.Wrote = true;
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

// A marker that was there before this command stays as it was found; one
// that this command made goes.
void BinderGuard::EndKeepingWhatWasFound() {
  if (!foundBytes_) {
    ReleaseMarker(/*deleteFile=*/!found_.has_value());
    return;
  }
  try {
    marker_.Save(*foundBytes_);
  } catch (const platform::PlatformError&) {
    // This run's own record tells the same story.
  }
  ReleaseMarker(/*deleteFile=*/false);
}

// A command that committed without writing has dealt with what it found, the
// changes of a dead run it took over included; any other that wrote nothing
// leaves the marker as it found it.
void BinderGuard::EndUntouched() {
  if (!committed_) {
    EndKeepingWhatWasFound();
  } else if (taken_.Changed) {
    FinishCommitted();
  } else {
    ReleaseMarker(/*deleteFile=*/true);
  }
}

// The commit, as the record says it: the backup the backup step replaced
// goes; beside a kept backup, the copy goes, or, for a command that takes
// over a dead run's changes without keeping, becomes the backup.
void BinderGuard::FinishCommitted() {
  owner_.WritesDone = true;
  SaveOwner();
  phase_ = Phase::Done;
  if (BeforeIsUndo() && !owner_.Keep) {
    try {
      WholeCopy::MoveOnto(files_.Undo, BackupPath);
    } catch (const platform::PlatformError& e) {
      platform::WriteLine("  ※ 控え「" + NameOf(BackupPath) + "」を置き換えられませんでした: " +
                          MoveFailed(BackupPath, e) + "。更新前の状態は「" + NameOf(files_.Undo) +
                          "」にあり、次にこのバインダーを更新する処理が控えにします。");
      ReleaseMarker(/*deleteFile=*/false);
      return;
    }
  } else if (BeforeIsUndo()) {
    RemoveQuietly(files_.Undo);
  }
  if (!owner_.Older.empty()) RemoveQuietly(files_.Older);
  if (!owner_.Found.empty()) RemoveQuietly(files_.Found);
  ReleaseMarker(/*deleteFile=*/true);
}

void BinderGuard::DeleteHalfMade() {
  if (platform::FileExists(BinderPath)) {
    if (Delete(BinderPath)) {
      platform::WriteLine("\n■ 失敗したため、作りかけのバインダーを削除しました。");
    } else {
      platform::WriteLine("\n■ 失敗しました。作りかけの「" + NameOf(BinderPath) + "」が残っています。");
      ReleaseMarker(/*deleteFile=*/false);
      return;
    }
  }
  EndKeepingWhatWasFound();
}

void BinderGuard::ReportFailedRollBack(const std::string& source, const std::exception& error) {
  std::string binder = NameOf(BinderPath);
  platform::WriteLine(std::string("\n■ 失敗しました。元に戻すこともできませんでした: ") + error.what());
  // Closing the binder helps only when another program holds it.
  bool held = HeldByAnotherProgram(BinderPath);
  platform::WriteLine("  " + (held ? "「" + binder + "」を閉じてから、" : std::string()) + "「更新前に戻す」を実行するか、「" +
                      NameOf(source) + "」を" + "「" + binder + "」に名前変更してください。");
}

// The binder goes back to what this command found, from its own copy, and
// the backup it replaced is the backup again; the marker then tells what it
// told before the command.
void BinderGuard::RollBack() {
  const std::string source = OwnCopy();
  // Where the binder stands when it cannot be put back: what "restore" brings.
  const std::string restorable = taken_.Changed ? RestoreSource() : source;
  if (phase_ == Phase::Done) {
    // A death in the copy back must not read as a finished command.
    owner_.WritesDone = false;
    try {
      marker_.Save(Program::JsonBytes(owner_));
    } catch (const platform::PlatformError& e) {
      ReportFailedRollBack(restorable, e);
      ReleaseMarker(/*deleteFile=*/false);
      return;
    }
  }
  if (phase_ != Phase::BackedUp && !WholeCopy::HasDigest(BinderPath, ownSha256_)) {
    if (!platform::FileExists(source)) {
      platform::WriteLine("\n■ 失敗しましたが、控えが見つからないため元に戻せませんでした。");
      // The binder may be half-written: the marker stays for "status" to report.
      ReleaseMarker(/*deleteFile=*/false);
      return;
    }
    try {
      platform::File copy = WholeCopy::OpenSide(source);
      WholeCopy::Make(copy, BinderPath, files_.CopyTemp);
    } catch (const std::exception& e) {
      ReportFailedRollBack(restorable, e);
      ReleaseMarker(/*deleteFile=*/false);
      return;
    }
  }
  // The binder is as this command found it: from here on a death reads as a
  // run that never changed it.
  if (!taken_.Changed) {
    owner_.Wrote = false;
    SaveOwner();
  }
  try {
    PutOlderBack();
  } catch (const platform::PlatformError& e) {
    platform::WriteLine("\n■ 失敗したため、更新前の状態に戻しました。");
    platform::WriteLine("  ※ 控え「" + NameOf(BackupPath) + "」を前の控えに戻せませんでした: " +
                        MoveFailed(BackupPath, e) + "。前の控えは「" + NameOf(files_.Older) +
                        "」にあり、次にこのバインダーを更新する処理が控えに戻します。");
    ReleaseMarker(/*deleteFile=*/false);
    return;
  }
  if (source != BackupPath) RemoveQuietly(source);
  platform::WriteLine("\n■ 失敗したため、更新前の状態に戻しました。" +
                      (platform::FileExists(BackupPath) ? "（控え: " + NameOf(BackupPath) + " は残しています）" : std::string()));
  if (taken_.Changed) {
    platform::WriteLine("  ※ 前回の更新が完了していなかったため、戻した状態も不完全かもしれません。控え「" +
                        NameOf(RestoreSource()) + "」に戻すには「更新前に戻す」を実行してください。");
  }
  EndKeepingWhatWasFound();
}

void BinderGuard::Dispose() {
  if (phase_ == Phase::Ended) return;
  if (g_active == this) g_active = nullptr;
  if (phase_ == Phase::Holding) {
    EndUntouched();
  } else if (restoring_) {
    // "restore" that stopped after it recorded its change keeps its marker, so
    // that the next "restore" finishes what it began.
    ReleaseMarker(/*deleteFile=*/false);
  } else if (committed_) {
    FinishCommitted();
  } else if (existed_) {
    RollBack();
  } else {
    DeleteHalfMade();
  }
  phase_ = Phase::Ended;
}

}  // namespace folioset
