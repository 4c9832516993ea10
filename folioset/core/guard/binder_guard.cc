#include "folioset/core/guard/binder_guard.h"

#include <cstdio>
#include <exception>
#include <optional>
#include <utility>

#include "folioset/core/json/app_json.h"
#include "folioset/core/operation_error.h"
#include "folioset/core/shared_helpers.h"
#include "folioset/core/sharing_patience.h"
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
// into place; the backup a command replaced, until the command commits; and
// the binder set aside, by "restore" or as a command's own copy when the
// backup is older.
constexpr const char* kTempSuffix = ".dbuk-tmp";
constexpr const char* kPreviousSuffix = ".dbuk-prev";
constexpr const char* kOldSuffix = ".dbuk-old";
constexpr const char* kOldTempSuffix = ".dbuk-old-tmp";

// A marker larger than any owner record is not one.
constexpr std::size_t kMaxMarkerBytes = 64 * 1024;

std::string NameOf(const std::string& path) { return platform::FileNameOf(path); }

struct CopyLengths {
  std::int64_t copied, source;
  bool Whole() const { return copied == source; }
};

// `from` copied to `temp`. On failure, or when the copy's length is not the
// source's, the temporary is gone.
CopyLengths CopyToTemp(const std::string& from, const std::string& temp) {
  auto partial = shared::ScopedRemoval::File(temp);
  platform::CopyFileOverwrite(from, temp);
  CopyLengths lengths{platform::FileSize(temp), platform::FileSize(from)};
  if (lengths.Whole()) partial.Keep();
  return lengths;
}

// A reader that has the target open for a moment is waited for. The temporary
// is gone when it cannot be put in place.
void PutInPlace(const std::string& temp, const std::string& to) {
  auto unplaced = shared::ScopedRemoval::File(temp);
  SharingPatience patience;
  for (;;) {
    try {
      platform::MoveReplace(temp, to);
      unplaced.Keep();
      return;
    } catch (const platform::PlatformError& e) {
      bool held = e.Kind() == platform::ErrorKind::SharingViolation || e.Kind() == platform::ErrorKind::AccessDenied;
      if (held && !platform::DirectoryExists(to) && patience.Again()) continue;
      throw;
    }
  }
}

// A whole copy that appears at `to` complete or not at all.
void CopyWhole(const std::string& from, const std::string& to, const std::string& temp) {
  if (!CopyToTemp(from, temp).Whole())
    throw platform::PlatformError(platform::ErrorKind::Other, "コピーが途中で切れました: " + to);
  PutInPlace(temp, to);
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

std::string LocalStartTime() {
  text::CivilTime t = text::ToCivil(platform::ToLocalTime(platform::UtcNow()));
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                t.second);
  return buffer;
}

// Names the backup the user knows, not the copy on its way there; a folder of
// the backup's name is in the way rather than an access refused.
std::string BackupFailed(const std::string& backup, const platform::PlatformError& error) {
  std::string head = "更新前の控えを作れないため中止しました（" + NameOf(backup) + "）。";
  if (platform::DirectoryExists(backup)) return head + "同じ名前のフォルダがあります。フォルダの名前を変えてください。";
  std::string reason = error.Code() != 0 ? platform::SystemMessage(error.Code()) + " : " + backup : error.what();
  return head + "空き容量とフォルダの書き込み権限を確認してください。: " + reason + AccessHint::For(error);
}

std::optional<std::string> ReadMarkerBytes(platform::File& file) {
  std::string bytes;
  char buffer[4096];
  while (std::size_t n = file.Read(buffer, sizeof buffer)) {
    bytes.append(buffer, n);
    if (bytes.size() > kMaxMarkerBytes) return std::nullopt;
  }
  return bytes;
}

// The marker read while another run may hold it; none when it cannot be read.
std::optional<std::string> ReadMarker(const std::string& binder) {
  try {
    platform::File file = platform::File::Open(binder + ".dbuk-run", platform::Access::Read, platform::Share::All,
                                               platform::Disposition::OpenExisting);
    return ReadMarkerBytes(file);
  } catch (const platform::PlatformError&) {
    return std::nullopt;
  }
}

RunProgress ProgressOf(const std::optional<std::string>& bytes) {
  if (!bytes) return RunProgress::Writing;
  text::JsonValue root;
  try {
    root = text::ParseJson(*bytes);
  } catch (const text::JsonError&) {
    return RunProgress::Writing;
  }
  const text::JsonValue* wrote = root.IsObject() ? root.Find("wrote") : nullptr;
  const text::JsonValue* done = root.IsObject() ? root.Find("writesDone") : nullptr;
  if (!wrote || !wrote->IsBool() || !done || !done->IsBool()) return RunProgress::Writing;
  if (done->AsBool()) return RunProgress::WritesDone;
  return wrote->AsBool() ? RunProgress::Writing : RunProgress::NotWritten;
}

// Owner text goes to the console inside one line: control characters (line
// breaks, escape sequences) are shown as U+FFFD instead.
std::string Printable(const std::string& text) {
  static const std::string kStandIn = "\xEF\xBF\xBD";
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7F) {
      out += kStandIn;
    } else if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
      out += kStandIn;  // C1 controls
      ++i;
    } else if (c == 0xE2 && i + 2 < text.size() && text[i + 1] == '\x80' &&
               (text[i + 2] == '\xA8' || text[i + 2] == '\xA9')) {
      out += kStandIn;  // line and paragraph separators
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// The backup step's copy beside its place, with its two refusals: a failed
// copy, a short one.
void CopyBeside(const std::string& binder, const std::string& to, const std::string& temp) {
  CopyLengths lengths{};
  try {
    lengths = CopyToTemp(binder, temp);
  } catch (const platform::PlatformError& e) {
    throw OperationError(BackupFailed(to, e));
  }
  if (!lengths.Whole())
    throw OperationError("更新前の控えが正しく作れませんでした（" + std::to_string(lengths.copied) + " / " +
                         std::to_string(lengths.source) + " バイト）。中止します。");
}

void MakeCopy(const std::string& binder, const std::string& to, const std::string& temp) {
  CopyBeside(binder, to, temp);
  try {
    PutInPlace(temp, to);
  } catch (const platform::PlatformError& e) {
    throw OperationError(BackupFailed(to, e));
  }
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
  if (existed) {
    std::optional<std::string> found;
    try {
      found = ReadMarkerBytes(guard->marker_);
    } catch (const platform::PlatformError&) {
    }
    guard->markerFound_ = found.value_or("");
    guard->found_ = ProgressOf(found);
    // A run that died in its backup step, before it wrote: the backup it
    // replaced is still the restore point.
    if (guard->found_ == RunProgress::NotWritten) guard->PutPreviousBackupBack();
  }
  return guard;
}

std::unique_ptr<BinderGuard> BinderGuard::Begin(const std::string& binder, const std::string& command,
                                                bool keepBackup) {
  std::unique_ptr<BinderGuard> guard = TakeMarker(binder, keepBackup);
  if (!guard) return nullptr;
  // Only a run that may have left the binder half-written makes the next one
  // keep the backup from before it.
  bool unfinished = guard->markerExisted_ && guard->found_ == RunProgress::Writing;
  if (unfinished && platform::FileExists(guard->BackupPath)) {
    guard->keepOldBackup_ = true;
    platform::WriteLine("  ※ 前回の更新が完了していません。控え「" + NameOf(guard->BackupPath) +
                        "」はそのまま残します。");
  }
  guard->owner_.Wrote = unfinished;
  guard->WriteOwner(command);
  g_active = guard.get();
  return guard;
}

std::unique_ptr<BinderGuard> BinderGuard::Hold(const std::string& binder, const std::string& command) {
  std::unique_ptr<BinderGuard> guard = TakeMarker(binder, /*keepBackup=*/true);
  if (!guard) return nullptr;
  guard->holdOnly_ = true;
  // Killed before it finishes, the work leaves the earlier run's story.
  guard->owner_.Wrote = guard->markerExisted_ && guard->found_ != RunProgress::NotWritten;
  guard->owner_.WritesDone = guard->markerExisted_ && guard->found_ == RunProgress::WritesDone;
  guard->WriteOwner(command);
  return guard;
}

void BinderGuard::SaveOwner() { WriteMarker(Program::JsonBytes(owner_)); }

void BinderGuard::MarkWrote() {
  owner_.Wrote = true;
  SaveOwner();
}

void BinderGuard::WriteOwner(const std::string& command) {
  owner_.Command = command;
  owner_.StartedAt = LocalStartTime();
  owner_.Pid = platform::ProcessId();
  owner_.Machine = platform::MachineName();
  owner_.User = platform::UserName();
  SaveOwner();
}

// The new record is written over the old one before the rest is cut, so a
// death in between leaves a marker that does not parse, which counts as
// half-written.
void BinderGuard::WriteMarker(const std::string& bytes) {
  try {
    marker_.Seek(0);
    marker_.Write(bytes);
    marker_.Truncate();
    marker_.Flush();
  } catch (const platform::PlatformError& e) {
    platform::WriteLine(std::string("  ※ 進行中の目印に書き込めませんでした: ") + e.what());
  }
}

void BinderGuard::WritesDone() {
  if (!touched_ || owner_.WritesDone || markerReleased_) return;
  owner_.WritesDone = true;
  SaveOwner();
}

// The binder copied to the backup; the backup it replaces waits beside until
// the command commits.
void BinderGuard::ReplaceBackup() {
  std::string temp = BinderPath + kTempSuffix;
  std::string previous = BinderPath + kPreviousSuffix;
  CopyBeside(BinderPath, BackupPath, temp);
  auto copy = shared::ScopedRemoval::File(temp);
  try {
    if (platform::FileExists(BackupPath)) {
      platform::MoveReplace(BackupPath, previous);
      previousBackupAside_ = true;
    }
    platform::MoveReplace(temp, BackupPath);
    copy.Keep();
  } catch (const platform::PlatformError& e) {
    copy.Remove();
    PutPreviousBackupBack();
    throw OperationError(BackupFailed(BackupPath, e));
  }
}

void BinderGuard::PutPreviousBackupBack() {
  std::string previous = BinderPath + kPreviousSuffix;
  try {
    if (platform::FileExists(previous)) platform::MoveReplace(previous, BackupPath);
    previousBackupAside_ = false;
  } catch (const platform::PlatformError&) {
    // It stays beside under its own name.
  }
}

void BinderGuard::BeforeWrite() {
  if (touched_) return;
  if (existed_ && keepOldBackup_ && platform::FileExists(BackupPath)) {
    // The older backup stays what "restore" puts back; a failure of this
    // command puts back the binder as it is now, from a copy of its own that
    // also stays for the user when this command dies.
    std::string undo = BinderPath + kOldSuffix;
    MakeCopy(BinderPath, undo, BinderPath + kTempSuffix);
    undoPath_ = undo;
    olderBackupKept_ = true;
  } else if (existed_) {
    ReplaceBackup();
    platform::WriteLine("  更新前の控えを作りました: " + NameOf(BackupPath));
  }
  MarkWrote();
  touched_ = true;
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

// A command that wrote nothing leaves a marker that tells of an earlier run's
// writes as it found it; a marker of a run that never wrote goes.
void BinderGuard::FinishMarker() {
  if (markerReleased_) return;
  if (!touched_ && markerExisted_ && found_ != RunProgress::NotWritten) {
    WriteMarker(markerFound_);
    ReleaseMarker(/*deleteFile=*/false);
    return;
  }
  ReleaseMarker(/*deleteFile=*/true);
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
  if (previousBackupAside_) PutPreviousBackupBack();
  platform::WriteLine("\n■ 失敗したため、更新前の状態に戻しました。（控え: " + NameOf(BackupPath) + " は残しています）");
  if (markerExisted_ && olderBackupKept_) {
    platform::WriteLine("  ※ 前回の更新が完了していなかったため、戻した状態も不完全かもしれません。控え「" +
                        NameOf(BackupPath) + "」に戻すには「更新前に戻す」を実行してください。");
  }
  // Back as it was found, the binder is as half-written as the marker found said.
  if (markerExisted_ && found_ == RunProgress::Writing) {
    WriteMarker(markerFound_);
    ReleaseMarker(/*deleteFile=*/false);
    return;
  }
  ReleaseMarker(true);
}

void BinderGuard::Dispose() {
  if (disposed_) return;
  disposed_ = true;
  if (g_active == this) g_active = nullptr;
  if (holdOnly_ || committed_ || !touched_) {
    // Once a command commits, a backup set aside by it or by a run that died
    // is nobody's restore point any more.
    if (committed_) shared::ScopedRemoval::File(BinderPath + kPreviousSuffix).Remove();
    FinishMarker();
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

void BinderGuard::Restore(const std::function<void(const std::string& copy)>& checkCopy) {
  std::string binder = NameOf(BinderPath);
  std::string untouched = "「" + binder + "」は元のままです。";
  try {
    if (!platform::FileExists(BackupPath))
      throw OperationError("控えがありません（" + NameOf(BackupPath) + "）。戻せる状態ではありません。");
    // A binder that already equals the backup sets nothing aside, so the
    // ".dbuk-old" of an earlier "restore" keeps the work it set aside.
    bool present = platform::FileExists(BinderPath);
    if (!present || !SameBytes(BinderPath, BackupPath)) {
      std::string temp = BinderPath + kTempSuffix;
      auto copy = shared::ScopedRemoval::File(temp);
      try {
        if (!CopyToTemp(BackupPath, temp).Whole())
          throw platform::PlatformError(platform::ErrorKind::Other, "コピーが途中で切れました: " + NameOf(temp));
      } catch (const platform::PlatformError& e) {
        throw OperationError("控えを写せないため戻していません: " + std::string(e.what()) + "。" + untouched +
                             AccessHint::For(e));
      }
      try {
        checkCopy(temp);
      } catch (const std::exception& e) {
        throw OperationError("控え「" + NameOf(BackupPath) + "」がバインダーとして開けないため戻していません: " +
                             e.what() + "。" + untouched);
      }
      try {
        if (present) {
          std::string old = BinderPath + kOldSuffix;
          CopyWhole(BinderPath, old, BinderPath + kOldTempSuffix);
          platform::WriteLine("  いまの状態を退避しました: " + NameOf(old));
        }
        // A death after the swap must not read as a run that never wrote.
        MarkWrote();
        copy.Keep();
        PutInPlace(temp, BinderPath);
      } catch (const platform::PlatformError& e) {
        throw OperationError("控えを戻せませんでした: " + std::string(e.what()) + "。" + untouched +
                             AccessHint::For(e));
      }
    }
  } catch (...) {
    Dispose();
    throw;
  }
  shared::ScopedRemoval::File(BinderPath + kPreviousSuffix).Remove();
  ReleaseMarker(true);
  platform::WriteLine("■ 更新前の状態に戻しました: " + binder);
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
  if (!platform::FileExists(binder + ".dbuk-run")) return RunProgress::NotWritten;
  return ProgressOf(ReadMarker(binder));
}

std::string BinderGuard::DescribeOwner(const std::string& binder) {
  std::optional<std::string> bytes = ReadMarker(binder);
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
    parts[i] = Printable(v->AsString());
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
