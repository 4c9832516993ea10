#include "folioset/core/guard/binder_guard.h"

#include <cstdio>
#include <exception>
#include <utility>

#include "folioset/core/json/app_json.h"
#include "folioset/core/operation_error.h"
#include "folioset/core/shared_helpers.h"
#include "platform/console.h"
#include "platform/error.h"
#include "platform/filesystem.h"
#include "platform/path.h"
#include "platform/system.h"
#include "shared/scoped_removal.h"
#include "text/json.h"

namespace folioset {
namespace {

BinderGuard* g_active = nullptr;

// Side files only the marker's holder writes, one at a time: a copy on its way
// into place, and the command's own copy of the binder when the backup is older.
constexpr const char* kTempSuffix = ".dbuk-tmp";
constexpr const char* kUndoSuffix = ".dbuk-undo";
constexpr const char* kOldSuffix = ".dbuk-old";

// A marker larger than any owner record is not one.
constexpr std::size_t kMaxMarkerBytes = 64 * 1024;

std::string NameOf(const std::string& path) { return platform::FileNameOf(path); }

// `from` copied to `temp`; the copy's length.
std::int64_t CopyToTemp(const std::string& from, const std::string& temp) {
  platform::CopyFileOverwrite(from, temp);
  return platform::FileSize(temp);
}

// A whole copy that appears at `to` complete or not at all.
void CopyWhole(const std::string& from, const std::string& to, const std::string& temp) {
  auto pending = shared::ScopedRemoval::File(temp);
  std::int64_t length = CopyToTemp(from, temp);
  if (length != platform::FileSize(from)) {
    throw platform::PlatformError(platform::ErrorKind::Other, "コピーが途中で切れました: " + to);
  }
  platform::MoveReplace(temp, to);
  pending.Keep();
}

bool SameBytes(const std::string& a, const std::string& b) {
  if (platform::FileSize(a) != platform::FileSize(b)) return false;
  platform::File fa = platform::File::Open(a, platform::Access::Read, platform::Share::All,
                                           platform::Disposition::OpenExisting);
  platform::File fb = platform::File::Open(b, platform::Access::Read, platform::Share::All,
                                           platform::Disposition::OpenExisting);
  std::string ba(1 << 16, '\0'), bb(1 << 16, '\0');
  for (;;) {
    std::size_t na = fa.Read(ba.data(), ba.size());
    std::size_t nb = 0;
    while (nb < na) {
      std::size_t n = fb.Read(bb.data() + nb, na - nb);
      if (n == 0) return false;
      nb += n;
    }
    if (na == 0) return fb.Read(bb.data(), 1) == 0;
    if (ba.compare(0, na, bb, 0, na) != 0) return false;
  }
}

std::string LocalNow() {
  text::CivilTime t = text::ToCivil(platform::ToLocalTime(platform::UtcNow()));
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                t.second);
  return buffer;
}

std::string BackupFailed(const std::string& backup, const std::exception& error) {
  return "更新前の控えを作れないため中止しました（" + NameOf(backup) + "）。" +
         "空き容量とフォルダの書き込み権限を確認してください。: " + error.what() + AccessHint::For(error);
}

// The backup step's copy, with its two refusals: a failed copy, a short one.
void MakeCopy(const std::string& binder, const std::string& to, const std::string& temp) {
  auto pending = shared::ScopedRemoval::File(temp);
  std::int64_t copied = 0;
  try {
    copied = CopyToTemp(binder, temp);
  } catch (const platform::PlatformError& e) {
    throw OperationError(BackupFailed(to, e));
  }
  std::int64_t length = platform::FileSize(binder);
  if (copied != length) {
    throw OperationError("更新前の控えが正しく作れませんでした（" + std::to_string(copied) + " / " +
                         std::to_string(length) + " バイト）。中止します。");
  }
  try {
    platform::MoveReplace(temp, to);
  } catch (const platform::PlatformError& e) {
    throw OperationError(BackupFailed(to, e));
  }
  pending.Keep();
}

}  // namespace

BinderGuard::BinderGuard(const std::string& binder, bool keepBackup)
    : BinderPath(binder),
      BackupPath(binder + ".dbuk"),
      MarkerPath(binder + ".dbuk-run"),
      existed_(platform::FileExists(binder)),
      keepOldBackup_(keepBackup) {}

BinderGuard::~BinderGuard() { Dispose(); }

BinderGuard* BinderGuard::Active() { return g_active; }

BinderGuard::Grab BinderGuard::TryGrabEx(const std::string& path, bool create) {
  Grab grab;
  try {
    grab.Marker = platform::File::Open(path, platform::Access::ReadWrite, platform::Share::Read,
                                       create ? platform::Disposition::OpenAlways : platform::Disposition::OpenExisting,
                                       /*deletable=*/true);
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
  guard->marker_ = std::move(grab.Marker);
  guard->markerExisted_ = existed;
  return guard;
}

std::unique_ptr<BinderGuard> BinderGuard::Begin(const std::string& binder, const std::string& command,
                                                bool keepBackup) {
  std::unique_ptr<BinderGuard> guard = TakeMarker(binder, keepBackup);
  if (!guard) return nullptr;
  if (guard->markerExisted_ && platform::FileExists(guard->BackupPath)) {
    guard->keepOldBackup_ = true;
    platform::WriteLine("  ※ 前回の更新が完了していません。控え「" + NameOf(guard->BackupPath) +
                        "」はそのまま残します。");
  }
  guard->WriteOwner(command);
  g_active = guard.get();
  return guard;
}

std::unique_ptr<BinderGuard> BinderGuard::Hold(const std::string& binder, const std::string& command) {
  std::unique_ptr<BinderGuard> guard = TakeMarker(binder, /*keepBackup=*/true);
  if (!guard) return nullptr;
  guard->holdOnly_ = true;
  guard->WriteOwner(command);
  return guard;
}

void BinderGuard::WriteOwner(const std::string& command) {
  MarkerJson owner{command, LocalNow(), platform::ProcessId(), platform::MachineName(), platform::UserName()};
  try {
    marker_.Seek(0);
    marker_.Truncate();
    marker_.Write(Program::JsonBytes(owner));
    marker_.Flush();
  } catch (const platform::PlatformError& e) {
    platform::WriteLine(std::string("  ※ 進行中の目印に書き込めませんでした: ") + e.what());
  }
}

void BinderGuard::BeforeWrite() {
  if (touched_) return;
  if (!existed_) {
    touched_ = true;
    return;
  }
  if (keepOldBackup_ && platform::FileExists(BackupPath)) {
    // The older backup stays what "restore" puts back; a failure of this
    // command puts back the binder as it is now, from a copy of its own.
    std::string undo = BinderPath + kUndoSuffix;
    MakeCopy(BinderPath, undo, BinderPath + kTempSuffix);
    undoPath_ = undo;
    olderBackupKept_ = true;
    touched_ = true;
    return;
  }
  MakeCopy(BinderPath, BackupPath, BinderPath + kTempSuffix);
  touched_ = true;
  platform::WriteLine("  更新前の控えを作りました: " + NameOf(BackupPath));
}

void BinderGuard::ReleaseMarker(bool deleteFile) {
  if (markerReleased_) return;
  markerReleased_ = true;
  if (deleteFile && marker_.IsOpen() && marker_.DeleteAndClose()) return;
  try {
    marker_.Close();
  } catch (const std::exception&) {
  }
  if (deleteFile) Delete(MarkerPath);
}

void BinderGuard::RollBack() {
  const std::string& source = undoPath_.empty() ? BackupPath : undoPath_;
  if (!platform::FileExists(source)) {
    platform::WriteLine("\n■ 失敗しましたが、控えが見つからないため元に戻せませんでした。");
    // The binder may be half-written: the marker stays for "status" to report.
    ReleaseMarker(false);
    return;
  }
  try {
    CopyWhole(source, BinderPath, BinderPath + kTempSuffix);
  } catch (const std::exception& e) {
    std::string binder = NameOf(BinderPath);
    platform::WriteLine(std::string("\n■ 失敗しました。元に戻すこともできませんでした: ") + e.what());
    platform::WriteLine("  「" + binder + "」を閉じてから、" + "「更新前に戻す」を実行するか、「" + NameOf(source) +
                        "」を" + "「" + binder + "」に名前変更してください。");
    ReleaseMarker(false);
    return;
  }
  platform::WriteLine("\n■ 失敗したため、更新前の状態に戻しました。（控え: " + NameOf(BackupPath) + " は残しています）");
  if (markerExisted_ && olderBackupKept_) {
    platform::WriteLine("  ※ 前回の更新が完了していなかったため、戻した状態も不完全かもしれません。控え「" +
                        NameOf(BackupPath) + "」に戻すには「更新前に戻す」を実行してください。");
  }
  if (!undoPath_.empty()) shared::ScopedRemoval::File(undoPath_).Remove();
  ReleaseMarker(true);
}

void BinderGuard::Dispose() {
  if (disposed_) return;
  disposed_ = true;
  if (g_active == this) g_active = nullptr;
  if (holdOnly_) {
    // Work that did not finish leaves the marker of an unfinished run in place.
    ReleaseMarker(/*deleteFile=*/!markerExisted_);
    return;
  }
  if (committed_ || !touched_) {
    if (!undoPath_.empty()) shared::ScopedRemoval::File(undoPath_).Remove();
    ReleaseMarker(true);
    return;
  }
  if (existed_) {
    RollBack();
    return;
  }
  if (platform::FileExists(BinderPath)) {
    if (Delete(BinderPath)) {
      platform::WriteLine("\n■ 失敗したため、作りかけのバインダーを削除しました。");
    } else {
      platform::WriteLine("\n■ 失敗しました。作りかけの「" + NameOf(BinderPath) + "」が残っています。");
    }
  }
  ReleaseMarker(true);
}

void BinderGuard::Restore() {
  try {
    if (!platform::FileExists(BackupPath))
      throw OperationError("控えがありません（" + NameOf(BackupPath) + "）。戻せる状態ではありません。");
    // A binder that already equals the backup sets nothing aside, so the
    // ".dbuk-old" of an earlier "restore" keeps the work it set aside.
    if (!platform::FileExists(BinderPath) || !SameBytes(BinderPath, BackupPath)) {
      if (platform::FileExists(BinderPath)) {
        std::string old = BinderPath + kOldSuffix;
        Delete(old);
        platform::MoveNoOverwrite(BinderPath, old);
        platform::WriteLine("  いまの状態を退避しました: " + NameOf(old));
      }
      CopyWhole(BackupPath, BinderPath, BinderPath + kTempSuffix);
    }
  } catch (...) {
    Dispose();
    throw;
  }
  ReleaseMarker(true);
  platform::WriteLine("■ 更新前の状態に戻しました: " + NameOf(BinderPath));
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

std::string BinderGuard::DescribeOwner(const std::string& binder) {
  std::string bytes;
  try {
    platform::File file = platform::File::Open(binder + ".dbuk-run", platform::Access::Read, platform::Share::All,
                                               platform::Disposition::OpenExisting);
    char buffer[4096];
    while (std::size_t n = file.Read(buffer, sizeof buffer)) {
      bytes.append(buffer, n);
      if (bytes.size() > kMaxMarkerBytes) return "";
    }
  } catch (const platform::PlatformError&) {
    return "";
  }
  text::JsonValue root;
  try {
    root = text::ParseJson(bytes);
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
    parts[i] = v->AsString();
  }
  return "PC: " + parts[0] + " / 利用者: " + parts[1] + " / 処理: " + parts[2] + " / 開始: " + parts[3];
}

std::string BinderGuard::BusyLine(const std::string& binder) {
  std::string owner = DescribeOwner(binder);
  return "✘ このバインダーは別の処理が更新中です" + (owner.empty() ? "" : "（" + owner + "）") + "。";
}

BinderGuard::BackupStamp BinderGuard::BackupTime(const std::string& binder) {
  std::string backup = binder + ".dbuk";
  try {
    if (!platform::FileExists(backup)) return {};
    return {true, platform::ToLocalTime(platform::LastWriteTimeUtc(backup))};
  } catch (const platform::PlatformError&) {
    return {};
  }
}

}  // namespace folioset
