// "rename": gives one binder document a new name.
#include <string>
#include <vector>

#include "folioset/commands/common/edit_checks.h"
#include "folioset/core/exit_code.h"
#include "folioset/core/guard/guarded_run.h"
#include "folioset/core/xdw/document.h"
#include "folioset/core/xdw/xdw.h"
#include "platform/console.h"
#include "platform/filesystem.h"
#include "folioset/commands/common/whole_number.h"
#include "text/utf.h"
#include "text/white_space.h"

namespace folioset::Program {

namespace {

constexpr std::size_t kShortestName = 2;  // DocuWorks keeps no shorter names

}  // namespace

int Rename(const std::vector<std::string>& args) {
  std::optional<std::int32_t> number = args.size() < 4 ? std::nullopt : ParseWholeNumber(args[2]);
  if (!number || text::IsBlank(args[3])) {
    platform::WriteLine("使い方: Folioset rename <binder.xbd> <文書番号> <名前>");
    return ExitCode::kFailed;
  }
  const std::string binder = platform::FullPath(args[1]);
  if (ReportMissingBinder(binder)) return ExitCode::kFailed;
  const std::string& name = args[3];  // as typed, blanks included
  if (text::Utf8ToUtf16(name).size() < kShortestName) {
    platform::WriteLine("文書名「" + name + "」は短すぎます。" + std::to_string(kShortestName) +
                        " 文字以上で指定してください（DocuWorks の制限です）。");
    return ExitCode::kFailed;
  }
  EnsureNotLocked(binder);
  // Checked on a read-only view, so that a refused number leaves the backup alone.
  const int count = DocumentCount(binder);
  if (*number < 1 || *number > count) {
    platform::WriteLine(DocNumberRange(count) + "。");
    return ExitCode::kFailed;
  }

  Xdw::Document handle = OpenBinderForWrite(binder);
  Xdw::Check(Xdw::XDW_SetDocumentNameInBinderW(handle.Get(), *number, Xdw::Wide(name).c_str(), Xdw::kUnicodeText,
                                               Xdw::kCodePage932, nullptr),
             "XDW_SetDocumentNameInBinderW");
  Xdw::Check(Xdw::XDW_SaveDocument(handle.Get(), nullptr), "XDW_SaveDocument");
  platform::WriteLine("■ 文書" + std::to_string(*number) + " の名前を「" + name + "」に変更しました");
  return ExitCode::kSuccess;
}

}  // namespace folioset::Program
