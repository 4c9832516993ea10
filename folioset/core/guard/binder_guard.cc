#include "folioset/core/guard/binder_guard.h"

#include <algorithm>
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
  if (error.Kind() == platform::ErrorKind::SharingViolation || HeldElsewhere(target))
    return "「" + NameOf(target) + "」をほかのプログラムが開いています";
  return std::string(error.what()) + AccessHint::For(error);
}

bool HeldByAnotherProgram(const std::string& binder) {
  return !Xdw::Document::AHandleStayedOpen() && HeldElsewhere(binder);
}

// The backup step's copy put at `to`, with its two refusals: a failed copy, a
// short one. Gives the copy's digest.
std::string CopyBeside(const std::string& binder, const std::string& to, const std::string& temp) {
  WholeCopy::Lengths lengths;
  std::string digest;
  try {
    lengths = WholeCopy::ToTemp(binder, temp);
    if (lengths.Whole()) {
      digest = WholeCopy::Digest(temp);
      WholeCopy::PutInPlace(temp, to);
    }
  } catch (const platform::PlatformError& e) {
    RemoveQuietly(temp);
    throw OperationError(BackupFailed(to, e));
  }
  if (!lengths.Whole())
    throw OperationError("更新前の控えが正しく作れませんでした（" + std::to_string(lengths.copied) + " / " +
                         std::to_string(lengths.source) + " バイト）。中止します。");
  return digest;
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
  RefuseWhatIsInTheWay({files.Marker});
  bool existed = platform::FileExists(files.Marker);
  Grab grab;
  try {
    grab = TryGrabEx(files.Marker, /*create=*/true);
  } catch (const platform::PlatformError& e) {
    throw OperationError("このバインダーの進行中の目印を作れないため中止しました（" + NameOf(files.Marker) + "）: " +
                         e.what() + AccessHint::For(e));
  }
  if (grab.AccessDenied) {
    platform::PlatformError denied(platform::ErrorKind::AccessDenied, "");
    throw OperationError("このバインダーのあるフォルダに書き込めないため中止しました（" + NameOf(files.Marker) + "）。" +
                         AccessHint::For(denied));
  }
  if (!grab.Marker.IsOpen()) return nullptr;
  std::unique_ptr<BinderGuard> guard(new BinderGuard(binder, keepBackup));
  guard->marker_ = MarkerFile(std::move(grab.Marker));
  if (existed) {
    guard->foundBytes_ = guard->marker_.ReadFound();
    guard->found_ = ReadLeftRun(guard->files_, guard->foundBytes_);
  }
  // "restore" reads the backup, where a link would bring in a file from
  // anywhere; a command only ever replaces it, name and all.
  std::vector<std::string> written = files.Written();
  if (!restoring) written.erase(std::remove(written.begin(), written.end(), files.Backup), written.end());
  guard->restoring_ = restoring;
  RefuseWhatIsInTheWay(written, restoring ? "「" + NameOf(binder) + "」は元のままです。" : "");
  guard->SettleFoundRun();
  guard->owner_.Wrote = guard->taken_.Changed;
  guard->owner_.Before = guard->files_.SuffixOf(guard->taken_.Undo);
  guard->owner_.BeforeSha256 = guard->taken_.UndoSha256;
  guard->owner_.Keep = guard->taken_.Keep;
  guard->WriteOwner(command);
  return guard;
}

// A finished commit or "restore" is finished, copies nobody needs go, and
// changes a run left half-made are taken over. Until this run's record is
// written the earlier one's stays, so a death here repeats this next time.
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
  taken_ = found_->Pending;
}

std::unique_ptr<BinderGuard> BinderGuard::Begin(const std::string& binder, const std::string& command,
                                                bool keepBackup) {
  std::unique_ptr<BinderGuard> guard = TakeOver(binder, command, keepBackup, /*restoring=*/false);
  if (!guard) return nullptr;
  if (guard->taken_.Changed && guard->taken_.Undo.empty()) {
    platform::WriteLine("  ※ 前回の更新が完了していません。控え「" + NameOf(guard->BackupPath) + "」はそのまま残します。");
  } else if (guard->taken_.Changed) {
    platform::WriteLine("  ※ 前回の更新が完了していません。その前の状態「" + NameOf(guard->taken_.Undo) +
                        "」を、この処理が終われば控えにします。");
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

// The state before this command, which its commit makes the restore point
// unless an older backup is kept.
void BinderGuard::MakeUndoCopy() {
  if (platform::DirectoryExists(BackupPath))
    throw OperationError(BackupFailed(BackupPath, platform::PlatformError(platform::ErrorKind::Other, "")));
  ownSha256_ = CopyBeside(BinderPath, files_.Undo, files_.UndoTemp);
  owner_.Before = files_.SuffixOf(files_.Undo);
  owner_.BeforeSha256 = ownSha256_;
  owner_.Keep = keepOldBackup_ && platform::FileExists(BackupPath);
  if (!owner_.Keep) platform::WriteLine("  更新前の控えを作りました: " + NameOf(BackupPath));
}

// After a run that died while changing the binder, its copy stays the state
// before; this command's rollback needs the binder as it found it.
void BinderGuard::MakeFoundCopy() {
  ownSha256_ = CopyBeside(BinderPath, files_.Found, files_.FoundTemp);
  owner_.Found = files_.SuffixOf(files_.Found);
}

const std::string& BinderGuard::OwnCopy() const { return taken_.Changed ? files_.Found : files_.Undo; }

void BinderGuard::BeforeWrite() {
  if (phase_ != Phase::Holding) return;
  if (!existed_) {
    owner_.Before = "none";
  } else if (taken_.Changed) {
    MakeFoundCopy();
  } else {
    MakeUndoCopy();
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

// A command that committed without writing has dealt with what it found; any
// other that wrote nothing leaves the marker as it found it.
void BinderGuard::EndUntouched() {
  if (committed_ && !taken_.Changed) {
    ReleaseMarker(/*deleteFile=*/true);
    return;
  }
  EndKeepingWhatWasFound();
}

// The commit: this command's copy of the binder before it, or the one of the
// dead run it took over, becomes the restore point, or goes when an older
// backup is kept.
void BinderGuard::FinishCommitted() {
  WritesDone();
  const bool trusted = !taken_.Changed || !taken_.Undo.empty();
  try {
    if (existed_ && trusted && owner_.Keep) platform::DeleteFile(files_.Undo);
    if (existed_ && trusted && !owner_.Keep) WholeCopy::MoveOnto(files_.Undo, BackupPath);
  } catch (const platform::PlatformError& e) {
    platform::WriteLine("  ※ 控え「" + NameOf(BackupPath) + "」を置き換えられませんでした: " +
                        MoveFailed(BackupPath, e) + "。更新前の状態は「" + NameOf(files_.Undo) +
                        "」にあり、次にこのバインダーを更新する処理が控えにします。");
    ReleaseMarker(/*deleteFile=*/false);
    return;
  }
  RemoveQuietly(files_.Found);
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

// The binder goes back to what this command found, from its own copy; the
// marker then tells what it told before the command.
void BinderGuard::RollBack() {
  const std::string& source = OwnCopy();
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
  if (phase_ != Phase::BackedUp && !WholeCopy::HasDigest(BinderPath, ownSha256_)) {
    if (!platform::FileExists(source)) {
      platform::WriteLine("\n■ 失敗しましたが、控えが見つからないため元に戻せませんでした。");
      // The binder may be half-written: the marker stays for "status" to report.
      ReleaseMarker(/*deleteFile=*/false);
      return;
    }
    try {
      WholeCopy::Make(source, BinderPath, files_.CopyTemp);
    } catch (const std::exception& e) {
      ReportFailedRollBack(source, e);
      ReleaseMarker(/*deleteFile=*/false);
      return;
    }
  }
  // The binder is as this command found it: its copy is nobody's any more.
  if (!taken_.Changed) {
    owner_.Wrote = false;
    SaveOwner();
  }
  RemoveQuietly(source);
  platform::WriteLine("\n■ 失敗したため、更新前の状態に戻しました。（控え: " + NameOf(BackupPath) + " は残しています）");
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

namespace {

std::optional<LeftRun> LeftByNobody(const SideFiles& files) {
  if (BinderGuard::MarkerHeld(files.Binder) != MarkerState::Stale) return std::nullopt;
  return ReadLeftRun(files, ReadMarker(files.Marker));
}

}  // namespace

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

std::string BinderGuard::RestorePoint(const std::string& binder) {
  SideFiles files(binder);
  if (std::optional<LeftRun> left = LeftByNobody(files)) {
    if (!left->Pending.Undo.empty()) return left->Pending.Undo;
    if (!left->ToBackup.empty()) return left->ToBackup;
  }
  return files.Backup;
}

BinderGuard::BackupStamp BinderGuard::BackupTime(const std::string& binder) {
  try {
    const std::string point = RestorePoint(binder);
    if (!platform::FileExists(point)) return {};
    return {true, platform::ToLocalTime(platform::LastWriteTimeUtc(point))};
  } catch (const platform::PlatformError&) {
    return {};
  }
}

std::vector<std::string> BinderGuard::Leftovers(const std::string& binder) {
  SideFiles files(binder);
  if (MarkerHeld(binder) == MarkerState::Held) return {};
  std::vector<std::string> named;
  if (std::optional<LeftRun> left = LeftByNobody(files)) named = left->Named();
  std::vector<std::string> leftovers;
  for (const std::string& side : files.Transient())
    if (platform::Exists(side) && std::find(named.begin(), named.end(), side) == named.end()) leftovers.push_back(side);
  return leftovers;
}

}  // namespace folioset
