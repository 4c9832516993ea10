/*
 * Runs the "update" command: it resolves the binder to a full path and returns kFailed with a
 * message when the file is absent. Otherwise it checks the lock and runs the core with a fresh
 * work folder held by ScopedRemoval.
 */
#include "folioset/commands/update/update.h"

#include "folioset/commands/common/commands.h"
#include "folioset/core/exit_code.h"
#include "folioset/core/guard/guarded_run.h"
#include "folioset/core/work_dir.h"
#include "platform/console.h"
#include "platform/filesystem.h"
#include "shared/scoped_removal.h"

namespace folioset::Program {

int Update(const std::vector<std::string>& args) {
  std::string binder = platform::FullPath(args.size() > 1 ? args[1] : "");
  if (!platform::FileExists(binder)) {
    platform::WriteLine("バインダーがありません: " + binder);
    return ExitCode::kFailed;
  }
  EnsureNotLocked(binder);
  const auto work = shared::ScopedRemoval::Folder(NewWorkDir());
  return UpdateCore(args, binder, work.Path());
}

}  // namespace folioset::Program
