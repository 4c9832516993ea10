#include "folioset/core/build/create_binder.h"

#include <optional>

#include "folioset/core/guard/binder_guard.h"
#include "folioset/core/guard/guarded_run.h"
#include "folioset/core/operation_error.h"
#include "folioset/core/xdw/document.h"
#include "folioset/core/xdw/xdw.h"
#include "platform/console.h"
#include "platform/filesystem.h"
#include "platform/path.h"
#include "text/utf.h"

namespace folioset::Program {

namespace {

constexpr int kShortestName = 2;  // in UTF-16 units

bool OpensAsBinder(const std::string& path) {
  try {
    Xdw::Document existing = Xdw::Document::Open(path, /*write=*/false);
    return Xdw::Info(existing.Get()).Type == 1;
  } catch (const OperationError&) {
    return false;
  }
}

}  // namespace

void EnsureReplaceableBinder(const std::string& binder) {
  if (!platform::FileExists(binder)) return;
  EnsureNotLocked(binder);
  if (!OpensAsBinder(binder))
    throw OperationError("DocuWorks のバインダーではないファイルがあるため、置き換えません: " + binder);
}

void CreateBinder(const std::string& binder, const std::vector<std::pair<std::string, std::string>>& docs) {
  // Both refusals come before the backup: a locked file could be neither
  // backed up cleanly nor rolled back over, and a file that is not a binder
  // must never be deleted.
  EnsureReplaceableBinder(binder);
  if (BinderGuard* guard = BinderGuard::Active()) guard->BeforeWrite();
  platform::DeleteFile(binder);

  Xdw::BinderInitialData initial;
  Xdw::Check(Xdw::XDW_CreateBinderW(Xdw::Wide(binder).c_str(), &initial, nullptr), "XDW_CreateBinderW");
  Xdw::Document handle = Xdw::Document::Open(binder, /*write=*/true);
  int position = 0;
  for (const auto& [document, dwg] : docs) {
    const std::string name = platform::StemOf(dwg);
    ++position;
    Xdw::Check(Xdw::InsertDocument(handle.Get(), position, document), "XDW_InsertDocumentToBinder(" + name + ")");
    SetDocName(handle.Get(), position, name, "XDW_SetDocumentNameInBinderW");
    platform::WriteLine("  バインダーに挿入: " + name);
  }
  Xdw::Check(Xdw::XDW_SaveDocument(handle.Get(), nullptr), "XDW_SaveDocument(binder)");
}

void SetDocName(Xdw::Handle binder, int position, const std::string& name, const std::string& label) {
  if (name.empty()) return;
  if (text::Utf8ToUtf16(name).size() < std::size_t(kShortestName)) {
    platform::WriteLine("  ※ 文書名「" + name + "」は短すぎるため設定できません（DocuWorks は " +
                        std::to_string(kShortestName) + " 文字以上）。あとで名前を変更してください。");
    return;
  }
  Xdw::Check(Xdw::XDW_SetDocumentNameInBinderW(binder, position, Xdw::Wide(name).c_str(), Xdw::kUnicodeText,
                                               Xdw::kCodePage932, nullptr),
             label);
}

}  // namespace folioset::Program
