/*
 * Runs a command body under a BinderGuard and supplies the hooks that the body calls along the
 * way. Guarded takes the marker, checks that the file is a binder, and runs the body, turning
 * every exception into exit code 1. It commits only when ExitCode::Commits accepts the code;
 * otherwise destroying the guard rolls back. OpenBinderForWrite, SaveBinder and WritesDone forward
 * to whatever guard BinderGuard::Active returns, when there is one. EnsureNotLocked and
 * EnsureNotLockedNow detect another opener by opening the file with no sharing.
 */
#include "folioset/core/guard/guarded_run.h"

#include <exception>
#include <memory>

#include "folioset/core/exit_code.h"
#include "folioset/core/guard/binder_guard.h"
#include "folioset/core/operation_error.h"
#include "folioset/core/sharing_patience.h"
#include "folioset/core/xdw/xdw.h"
#include "platform/console.h"
#include "platform/error.h"
#include "platform/file.h"
#include "platform/filesystem.h"
#include "platform/path.h"
#include "text/compare.h"

namespace folioset::Program {

int Guarded(const std::string& binder, const std::string& command, const std::vector<std::string>& args,
            const std::function<int()>& body) {
  // The marker first: a command refused as busy must not open the binder
  // that the running one is writing.
  std::unique_ptr<BinderGuard> guard = BinderGuard::Begin(binder, command, KeepBackup(args));
  // A null guard means another process holds the marker. The busy lines are read from that
  // holder's marker through a fresh GuardView.
  if (!guard) {
    platform::WriteLine(GuardView(binder).BusyLine());
    platform::WriteLine("  終わるまでお待ちください。");
    return ExitCode::kBusy;
  }
  // Runs after the marker is taken. An error here leaves through the caller while the unique_ptr
  // destroys the guard, so no marker remains (see RefusesADocumentWhereABinderIsWanted).
  EnsureBinder(binder);
  int code = ExitCode::kFailed;
  try {
    // code starts as kFailed, so each way out of the try yields a defined exit code.
    code = body();
  } catch (const std::exception& e) {
    platform::WriteLine(std::string("エラー: ") + e.what());
    code = ExitCode::kFailed;
  } catch (...) {
    platform::WriteLine("エラー: 不明なエラーが起きました。");
    code = ExitCode::kFailed;
  }
  // According to the tests, codes 0 and 3 keep the writes, while 1, 2 and 4 roll them back.
  if (ExitCode::Commits(code)) guard->Commit();
  guard.reset();  // rolls back what was not committed
  return code;
}

void EnsureBinder(const std::string& path) {
  // A missing file passes, for example a binder the command is about to create.
  if (!platform::FileExists(path)) return;
  Xdw::Document handle;
  try {
    handle = Xdw::Document::Open(path, /*write=*/false);
  } catch (const OperationError&) {
    // A file that the binding cannot open passes, and the command's own open reports it.
    return;
  }
  // Any document type other than 1 is refused as not a binder.
  if (Xdw::Info(handle.Get()).Type != 1) {
    throw OperationError("「" + platform::FileNameOf(path) +
                         "」はバインダーではありません（DocuWorks 文書です）。バインダー (.xbd) を指定してください。");
  }
}

bool KeepBackup(const std::vector<std::string>& args) {
  for (const std::string& arg : args) {
    if (IsKeepBackupOption(arg)) return true;
  }
  return false;
}

void WritesDone() {
  if (BinderGuard* guard = BinderGuard::Active()) guard->WritesDone();
}

void SaveBinder(Xdw::Handle binder, const std::string& label) {
  if (BinderGuard* guard = BinderGuard::Active()) guard->BeforeChange();
  // The marker records the coming change before the save. If that record cannot be written,
  // BeforeChange throws and the save is never reached
  // (AMarkerThatCannotTellOfTheChangeStopsTheCommand).
  Xdw::Check(Xdw::XDW_SaveDocument(binder, nullptr), label);
}

bool IsKeepBackupOption(const std::string& arg) { return text::EqualsIgnoreCase(arg, "--keep-backup"); }

Xdw::Document OpenBinderForWrite(const std::string& path) {
  // The guard makes the backup before the binder is opened for writing, so the backup holds the
  // binder's bytes before any change.
  if (BinderGuard* guard = BinderGuard::Active()) guard->BeforeWrite();
  return Xdw::Document::Open(path, /*write=*/true);
}

namespace {

// Sharing nothing, so that any other opener refuses it, whatever its own access.
void OpenAlone(const std::string& path, platform::Access access) {
  // The opened file is closed at once. Only whether the open succeeds matters.
  platform::File::Open(path, access, platform::Share::None, platform::Disposition::OpenExisting);
}

OperationError CloseIt(const std::string& path) {
  return OperationError("「" + platform::FileNameOf(path) + "」を閉じてください（DocuWorks などで開かれています）。");
}

}  // namespace

void EnsureNotLocked(const std::string& path) {
  SharingPatience patience;
  for (;;) {
    try {
      // Asks for read and write with no sharing, so any other open handle, reader or writer,
      // causes a sharing violation.
      OpenAlone(path, platform::Access::ReadWrite);
      return;
    } catch (const platform::PlatformError& e) {
      // Only a sharing violation means another holder. Every other platform error passes
      // unchanged.
      if (e.Kind() != platform::ErrorKind::SharingViolation) throw;
      // Once the patience runs out, the holder is named as the reason. Tests give instant
      // patience, so the refusal comes on the first try.
      if (!patience.Again()) throw CloseIt(path);
    }
  }
}

void EnsureNotLockedNow(const std::string& path) {
  try {
    // Asks only for reading, so a binder that the user may read but not write passes.
    OpenAlone(path, platform::Access::Read);
  } catch (const platform::PlatformError& e) {
    if (e.Kind() != platform::ErrorKind::SharingViolation) throw;
    throw CloseIt(path);
  }
}

}  // namespace folioset::Program
