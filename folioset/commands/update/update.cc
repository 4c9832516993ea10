#include "folioset/commands/update/update.h"

#include "folioset/commands/common/commands.h"
#include "folioset/core/exit_code.h"
#include "folioset/core/guard/guarded_run.h"
#include "folioset/core/work_dir.h"
#include "platform/console.h"
#include "platform/error.h"
#include "platform/filesystem.h"

namespace folioset::Program {

int Update(const std::vector<std::string>& args) {
  std::string binder = platform::FullPath(args.size() > 1 ? args[1] : "");
  if (!platform::FileExists(binder)) {
    platform::WriteLine("バインダーがありません: " + binder);
    return ExitCode::kFailed;
  }
  EnsureNotLocked(binder);
  std::string work = NewWorkDir();
  struct WorkFolder {
    std::string path;
    ~WorkFolder() {
      try {
        platform::DeleteTree(path);
      } catch (const platform::PlatformError&) {
        // Left to the sweep of a later run.
      }
    }
  } owner{work};
  return UpdateCore(args, binder, work);
}

}  // namespace folioset::Program
