// "remove": takes one document out of a binder.
#include <string>
#include <vector>

#include "folioset/commands/common/commands.h"
#include "folioset/commands/common/edit_checks.h"
#include "folioset/core/build/verify.h"
#include "folioset/core/cache/built_cache.h"
#include "folioset/core/exit_code.h"
#include "folioset/core/guard/guarded_run.h"
#include "folioset/core/xdw/document.h"
#include "folioset/core/xdw/xdw.h"
#include "platform/console.h"
#include "platform/filesystem.h"
#include "text/whole_number.h"

namespace folioset::Program {

// Remove deletes document <n> from the binder after the checks pass, saves, drops every built
// cache and then verifies the result. The deletion message is printed before the verification
// summary.
int Remove(const std::vector<std::string>& args) {
  // A missing or non-numeric document number falls through to the usage line.
  std::optional<std::int32_t> number = args.size() < 3 ? std::nullopt : text::ParseWholeNumber(args[2]);
  if (!number) {
    platform::WriteLine("使い方: Folioset remove <binder.xbd> <文書番号>");
    return ExitCode::kFailed;
  }
  const std::string binder = platform::FullPath(args[1]);
  if (commands::ReportMissingBinder(binder)) return ExitCode::kFailed;
  EnsureNotLocked(binder);
  const int count = commands::DocumentCount(binder);
  // Document numbers are 1-based and must lie within the binder's current count.
  if (*number < 1 || *number > count) {
    platform::WriteLine(commands::DocNumberRange(count) + "。");
    return ExitCode::kFailed;
  }
  // A binder with a single document is refused, since deleting it would leave the binder empty.
  if (count == 1) {
    platform::WriteLine("最後の 1 文書は削除できません（バインダーが空になります）。");
    return ExitCode::kFailed;
  }

  {
    Xdw::Document handle = OpenBinderForWrite(binder);
    Xdw::Check(Xdw::XDW_DeleteDocumentInBinder(handle.Get(), *number, nullptr), "XDW_DeleteDocumentInBinder");
    SaveBinder(handle.Get(), "XDW_SaveDocument");
    WritesDone();
    platform::WriteLine("■ 文書" + std::to_string(*number) + " を削除しました");
  }
  // Every cache entry is dropped, because deleting one document shifts the numbers of all the
  // documents after it.
  BuiltCache::DropAll(binder);
  Verify(binder);
  return ExitCode::kSuccess;
}

}  // namespace folioset::Program
