// "restore" as the guard does it: the backup put back over the binder, with
// the marker telling how far it got, so that a "restore" that dies is finished
// by the next one.
#include <exception>

#include "folioset/core/guard/binder_guard.h"
#include "folioset/core/guard/whole_copy.h"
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

void BinderGuard::RefuseFoldersBeforeRestore() const {
  RefuseWhatIsInTheWay({&files_.Previous, &files_.SetAside, &files_.SetAsideNext, &files_.CopyTemp, &files_.SetAsideTemp},
                        "「" + NameOf(BinderPath) + "」は元のままです。");
}

// The binder's present content goes to ".dbuk-old" only once the backup is in
// the binder's place, so a "restore" that stops before leaves the one an
// earlier "restore" set aside.
void BinderGuard::PutBackupInPlace(const std::function<void(const std::string& copy)>& checkCopy, bool carried) {
  const std::string binder = NameOf(BinderPath);
  const std::string untouched = "「" + binder + "」は元のままです。";
  const bool present = platform::FileExists(BinderPath);
  if (present && WholeCopy::SameBytes(BinderPath, BackupPath)) return;

  auto copy = shared::ScopedRemoval::File(files_.CopyTemp);
  try {
    if (!WholeCopy::ToTemp(BackupPath, files_.CopyTemp).Whole())
      throw platform::PlatformError(platform::ErrorKind::Other, "コピーが途中で切れました: " + NameOf(files_.CopyTemp));
  } catch (const platform::PlatformError& e) {
    throw OperationError("控えを写せないため戻していません: " + std::string(e.what()) + "。" + untouched +
                         AccessHint::For(e));
  }
  try {
    checkCopy(files_.CopyTemp);
  } catch (const std::exception& e) {
    throw OperationError("控え「" + NameOf(BackupPath) + "」がバインダーとして開けないため戻していません: " + e.what() +
                         "。" + untouched);
  }
  try {
    if (present) WholeCopy::Make(BinderPath, files_.SetAsideNext, files_.SetAsideTemp);
    owner_.Wrote = true;
    owner_.Before = carried ? "" : present ? files_.SuffixOf(files_.SetAsideNext) : "none";
    SaveOwnerOrStop();
    phase_ = Phase::Changing;
    copy.Keep();
    WholeCopy::PutInPlace(files_.CopyTemp, BinderPath);
  } catch (const platform::PlatformError& e) {
    throw OperationError("控えを戻せませんでした: " + std::string(e.what()) + "。" + untouched + AccessHint::For(e));
  }
  if (!present) return;
  try {
    platform::MoveReplace(files_.SetAsideNext, files_.SetAside);
  } catch (const platform::PlatformError& e) {
    throw OperationError("控えは戻しましたが、いまの状態を「" + NameOf(files_.SetAside) + "」に退避できませんでした: " +
                         e.what() + "。退避した状態は「" + NameOf(files_.SetAsideNext) + "」にあります。" +
                         AccessHint::For(e));
  }
  platform::WriteLine("  いまの状態を退避しました: " + NameOf(files_.SetAside));
}

void BinderGuard::Restore(const std::function<void(const std::string& copy)>& checkCopy) {
  try {
    if (!platform::FileExists(BackupPath))
      throw OperationError("控えがありません（" + NameOf(BackupPath) + "）。戻せる状態ではありません。");
    RefuseFoldersBeforeRestore();
    RecoverFoundRun();
    // After a run that died while writing, the backup it replaced is the
    // restore point again once the binder holds the state before that run; a
    // run that finished its writes had made its own backup the restore point.
    const bool carried = FoundUnfinished();
    const bool rotate = carried && platform::FileExists(files_.Previous);
    const bool finishedRun = found_ && found_->Progress == RunProgress::WritesDone;
    PutBackupInPlace(checkCopy, carried);
    if (phase_ == Phase::Changing) {
      owner_.WritesDone = true;
      SaveOwner();
      phase_ = Phase::Done;
    }
    bool rotated = !rotate || PutPreviousBackupBack();
    if (finishedRun) shared::ScopedRemoval::File(files_.Previous).Remove();
    if (!rotated) {
      platform::WriteLine("  ※ 控え「" + NameOf(files_.Previous) + "」を「" + NameOf(BackupPath) +
                          "」に戻せませんでした。次にこのバインダーを開く処理が戻します。");
    }
    ReleaseMarker(/*deleteFile=*/rotated);
  } catch (...) {
    Dispose();
    throw;
  }
  phase_ = Phase::Ended;
  platform::WriteLine("■ 更新前の状態に戻しました: " + NameOf(BinderPath));
}

}  // namespace folioset
