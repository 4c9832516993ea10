/*
 * Runs the restore command. It answers busy when another command holds the binder's marker.
 * Otherwise it holds the marker as "restore" for the whole swap, refuses a binder that is open
 * elsewhere, and has the guard put the backup back once the backup opens as a binder. It then
 * releases the marker and prints the check listing of the result.
 */
#include "folioset/core/guard/restore.h"

#include <memory>

#include "folioset/core/build/verify.h"
#include "folioset/core/exit_code.h"
#include "folioset/core/guard/binder_guard.h"
#include "folioset/core/guard/guarded_run.h"
#include "folioset/core/operation_error.h"
#include "folioset/core/xdw/document.h"
#include "folioset/core/xdw/xdw.h"
#include "platform/console.h"
#include "platform/filesystem.h"

namespace folioset::Program {
namespace {

int Busy(const std::string& binder) {
  platform::WriteLine(GuardView(binder).BusyLine());
  platform::WriteLine("  終わってから戻してください。");
  return ExitCode::kBusy;
}

// What is put back must open as a binder.
void OpenAsBinder(const std::string& copy) {
  Xdw::Document handle = Xdw::Document::Open(copy, /*write=*/false);
  if (Xdw::Info(handle.Get()).Type != 1) throw OperationError("バインダーではありません");
}

}  // namespace

int Restore(const std::vector<std::string>& args) {
  if (args.size() < 2) throw OperationError("戻すバインダーを指定してください。");
  std::string binder = platform::FullPath(args[1]);
  // Checking first reports a held marker as busy without trying to take it. A null from Hold still
  // covers a holder that appears in between.
  if (BinderGuard::MarkerHeld(binder) == MarkerState::Held) return Busy(binder);
  // Held for the whole restore, so that no guarded command starts in between.
  std::unique_ptr<BinderGuard> hold = BinderGuard::Hold(binder, "restore");
  if (!hold) return Busy(binder);
  if (platform::FileExists(binder)) EnsureNotLocked(binder);
  hold->Restore(OpenAsBinder);
  // The guard is released before Verify, so the listing runs with no marker left beside the
  // binder.
  hold.reset();
  Verify(binder);
  return ExitCode::kSuccess;
}

}  // namespace folioset::Program
