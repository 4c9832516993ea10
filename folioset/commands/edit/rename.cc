// "rename": gives one binder document a new name.
#include <string>
#include <vector>

#include "folioset/commands/common/edit_checks.h"
#include "folioset/core/build/create_binder.h"
#include "folioset/core/exit_code.h"
#include "folioset/core/guard/guarded_run.h"
#include "folioset/core/xdw/document.h"
#include "folioset/core/xdw/xdw.h"
#include "platform/console.h"
#include "platform/filesystem.h"
#include "text/one_line.h"
#include "text/white_space.h"
#include "text/whole_number.h"

namespace folioset::Program {

namespace {

void ReportTooShort(const std::string& name) {
  platform::WriteLine("文書名「" + text::OnOneLine(name) + "」は短すぎます。" + std::to_string(Xdw::kShortestDocName) +
                      " 文字以上で指定してください（DocuWorks の制限です）。");
}

// Asks the API on an editing handle that is closed unsaved, so that a name it
// refuses ends the command before the backup replaces the older one.
bool BinderTakesName(const std::string& binder, int number, const std::string& name) {
  Xdw::Document trial = Xdw::Document::Open(binder, /*write=*/true);
  const bool takes = Xdw::SetDocNameUnlessRefused(trial.Get(), number, name, "XDW_SetDocumentNameInBinderW");
  // A handle that does not close keeps the binder held, so the write below
  // would fail after the backup step: stop here instead.
  Xdw::Check(Xdw::XDW_CloseDocumentHandle(trial.Release(), nullptr), "XDW_CloseDocumentHandle");
  return takes;
}

}  // namespace

int Rename(const std::vector<std::string>& args) {
  std::optional<std::int32_t> number = args.size() < 4 ? std::nullopt : text::ParseWholeNumber(args[2]);
  // The guard's option word in the name's place is a slip, never a name.
  if (!number || text::IsBlank(args[3]) || IsKeepBackupOption(args[3])) {
    platform::WriteLine("使い方: Folioset rename <binder.xbd> <文書番号> <名前>");
    return ExitCode::kFailed;
  }
  const std::string binder = platform::FullPath(args[1]);
  if (commands::ReportMissingBinder(binder)) return ExitCode::kFailed;
  const std::string& name = args[3];  // as typed, blanks included
  if (!Xdw::IsKeepableDocName(name)) {
    ReportTooShort(name);
    return ExitCode::kFailed;
  }
  EnsureNotLocked(binder);
  // Checked on a read-only view, so that a refused number leaves the backup alone.
  const int count = commands::DocumentCount(binder);
  if (*number < 1 || *number > count) {
    platform::WriteLine(commands::DocNumberRange(count) + "。");
    return ExitCode::kFailed;
  }
  if (!BinderTakesName(binder, *number, name)) {
    ReportTooShort(name);
    return ExitCode::kFailed;
  }

  Xdw::Document handle = OpenBinderForWrite(binder);
  Xdw::Check(Xdw::XDW_SetDocumentNameInBinderW(handle.Get(), *number, Xdw::Wide(name).c_str(), Xdw::kUnicodeText,
                                               Xdw::kCodePage932, nullptr),
             "XDW_SetDocumentNameInBinderW");
  SaveBinder(handle.Get(), "XDW_SaveDocument");
  WritesDone();
  platform::WriteLine("■ 文書" + std::to_string(*number) + " の名前を「" + text::OnOneLine(name) + "」に変更しました");
  return ExitCode::kSuccess;
}

}  // namespace folioset::Program
