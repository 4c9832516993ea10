// "restore" as the guard does it: the restore point put back over the binder,
// with the marker's record telling how far it got, so that a "restore" that
// dies is finished by the next run.
#include <exception>

#include "folioset/core/guard/binder_guard.h"
#include "folioset/core/guard/whole_copy.h"
#include "folioset/core/json/app_json.h"
#include "folioset/core/operation_error.h"
#include "folioset/core/shared_helpers.h"
#include "platform/console.h"
#include "platform/error.h"
#include "platform/filesystem.h"
#include "platform/path.h"
#include "shared/scoped_removal.h"

namespace folioset {
namespace {

std::string NameOf(const std::string& path) { return platform::FileNameOf(path); }

}  // namespace

// After a run that died while changing the binder beside a kept backup, the
// state before it; else the backup.
std::string BinderGuard::RestoreSource() const { return taken_.Undo.empty() ? BackupPath : taken_.Undo; }

// What the binder holds goes to ".dbuk-old" only once the copy is in the
// binder's place, so a "restore" that stops before leaves the one an earlier
// "restore" set aside; and a binder a dead run left half-written never
// takes the place of one that a "restore" set aside.
void BinderGuard::PutInBindersPlace(platform::File& source, const std::string& sourceName,
                                    const std::string& sourceSha256,
                                    const std::function<void(const std::string& copy)>& checkCopy) {
  const std::string untouched = "「" + NameOf(BinderPath) + "」は元のままです。";
  const bool present = platform::FileExists(BinderPath);
  if (present && WholeCopy::HasDigest(BinderPath, sourceSha256)) return;

  WholeCopy::Copy copy;
  try {
    copy = WholeCopy::ToTemp(source, files_.CopyTemp);
    if (!copy.lengths.Whole())
      throw platform::PlatformError(platform::ErrorKind::Other, "コピーが途中で切れました: " + NameOf(files_.CopyTemp));
  } catch (const platform::PlatformError& e) {
    throw OperationError("控えを写せないため戻していません: " + std::string(e.what()) + "。" + untouched +
                         AccessHint::For(e));
  }
  auto unplaced = shared::ScopedRemoval::File(files_.CopyTemp);
  try {
    checkCopy(files_.CopyTemp);
  } catch (const std::exception& e) {
    throw OperationError("控え「" + NameOf(sourceName) + "」がバインダーとして開けないため戻していません: " + e.what() +
                         "。" + untouched);
  }
  const bool setAside = present && !(taken_.Changed && platform::FileExists(files_.SetAside));
  auto setAsideCopy = shared::ScopedRemoval::File(files_.SetAsideNext);
  try {
    owner_.SetAside = "none";
    if (setAside) {
      platform::File binder = WholeCopy::OpenBinder(BinderPath);
      owner_.SetAsideSha256 = WholeCopy::Make(binder, files_.SetAsideNext, files_.SetAsideTemp);
      owner_.SetAside = files_.SuffixOf(files_.SetAsideNext);
    }
    owner_.Source = files_.SuffixOf(sourceName);
    owner_.SourceSha256 = sourceSha256;
    SaveOwnerOrStop();
    unplaced.Keep();  // from here the copy goes through its own open
    WholeCopy::PutInPlace(copy, files_.CopyTemp, BinderPath);
  } catch (const platform::PlatformError& e) {
    throw OperationError("控えを戻せませんでした: " + std::string(e.what()) + "。" + untouched + AccessHint::For(e));
  }
  setAsideCopy.Keep();
  owner_.Placed = true;
  SaveOwner();
  phase_ = Phase::Done;
  if (present && !setAside) {
    platform::WriteLine("  ※ 書きかけの状態は退避していません（「" + NameOf(files_.SetAside) +
                        "」は前に退避したままです）。");
  }
  if (!setAside) return;
  try {
    WholeCopy::MoveOnto(files_.SetAsideNext, files_.SetAside);
  } catch (const platform::PlatformError& e) {
    throw OperationError("控えは戻しましたが、いまの状態を「" + NameOf(files_.SetAside) + "」に退避できませんでした: " +
                         e.what() + "。退避した状態は「" + NameOf(files_.SetAsideNext) + "」にあります。" +
                         AccessHint::For(e));
  }
  platform::WriteLine("  いまの状態を退避しました: " + NameOf(files_.SetAside));
}

void BinderGuard::Restore(const std::function<void(const std::string& copy)>& checkCopy) {
  try {
    const std::string source = RestoreSource();
    platform::File opened;
    std::string digest;
    try {
      opened = WholeCopy::OpenSide(source);
      digest = WholeCopy::Digest(opened);
    } catch (const platform::PlatformError& e) {
      if (e.Kind() == platform::ErrorKind::NotFound)
        throw OperationError("控えがありません（" + NameOf(BackupPath) + "）。戻せる状態ではありません。");
      if (std::optional<std::string> thing = InTheWay(source, e))
        throw OperationError(*thing + "「" + NameOf(BinderPath) + "」は元のままです。");
      throw OperationError("控えを写せないため戻していません: " + std::string(e.what()) + "。「" + NameOf(BinderPath) +
                           "」は元のままです。" + AccessHint::For(e));
    }
    PutInBindersPlace(opened, source, digest, checkCopy);
    // The changes of the run it undid are gone, and so is their copy.
    if (source != BackupPath) shared::ScopedRemoval::File(source).Remove();
    ReleaseMarker(/*deleteFile=*/true);
  } catch (...) {
    Dispose();
    throw;
  }
  phase_ = Phase::Ended;
  platform::WriteLine("■ 更新前の状態に戻しました: " + NameOf(BinderPath));
}

}  // namespace folioset
