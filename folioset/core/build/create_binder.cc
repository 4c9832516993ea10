#include "folioset/core/build/create_binder.h"

#include <optional>

#include "folioset/core/guard/binder_guard.h"
#include "folioset/core/guard/guarded_run.h"
#include "folioset/core/operation_error.h"
#include "folioset/core/xdw/document.h"
#include "folioset/core/xdw/xdw.h"
#include "platform/console.h"
#include "platform/error.h"
#include "platform/filesystem.h"
#include "platform/path.h"
#include "shared/scoped_removal.h"
#include "text/one_line.h"

namespace folioset::Program {

namespace {

bool OpensAsBinder(const std::string& path) {
  try {
    Xdw::Document existing = Xdw::Document::Open(path, /*write=*/false);
    return Xdw::Info(existing.Get()).Type == 1;
  } catch (const OperationError&) {
    return false;
  }
}

bool TooShortToSet(const std::string& name) { return !name.empty() && !Xdw::IsKeepableDocName(name); }

bool FitsAFileName(const std::string& name) {
  return name.find_first_of("\\/:*?\"<>|. ") == std::string::npos && static_cast<unsigned char>(name[0]) >= 0x20;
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

  // Made beside the binder and put in its place in one step once saved, so
  // that a process that dies on the way leaves the old binder whole.
  const std::string building = binder + ".building";
  platform::DeleteFile(building);
  // Left beside the binder when it cannot go; the next creation replaces it.
  auto unfinished = shared::ScopedRemoval::File(building);
  Xdw::BinderInitialData initial;
  Xdw::Check(Xdw::XDW_CreateBinderW(Xdw::Wide(building).c_str(), &initial, nullptr), "XDW_CreateBinderW");
  Xdw::Document handle = Xdw::Document::Open(building, /*write=*/true);
  int position = 0;
  for (const auto& [document, dwg] : docs) {
    const std::string name = platform::StemOf(dwg);
    ++position;
    Xdw::Check(Xdw::InsertDocument(handle.Get(), position, FileNamedAs(document, name)),
               "XDW_InsertDocumentToBinder(" + text::OnOneLine(name) + ")");
    SetDocName(handle.Get(), position, name, "XDW_SetDocumentNameInBinderW");
    platform::WriteLine("  バインダーに挿入: " + text::OnOneLine(name));
  }
  Xdw::Check(Xdw::XDW_SaveDocument(handle.Get(), nullptr), "XDW_SaveDocument(binder)");
  handle.Close();
  if (BinderGuard* guard = BinderGuard::Active()) guard->BeforeChange();
  platform::MoveReplace(building, binder);
  unfinished.Keep();
}

void SetDocName(Xdw::Handle binder, int position, const std::string& name, const std::string& label) {
  if (name.empty()) return;
  // A name the API turns down all the same leaves the document with the name
  // its insertion gave it: never a reason to undo the command's writes.
  if (Xdw::IsKeepableDocName(name) && Xdw::SetDocNameUnlessRefused(binder, position, name, label)) return;
  // The file it was inserted from may have given it the name already.
  if (Xdw::GetDocName(binder, position, FailedRead::ReadsAsNone) == name) return;
  platform::WriteLine("  ※ 文書名「" + text::OnOneLine(name) + "」は短すぎるため設定できません（DocuWorks は " +
                      std::to_string(Xdw::kShortestDocName) + " 文字以上）。あとで名前を変更してください。");
}

std::string FileNamedAs(const std::string& document, const std::string& name) {
  // A document that is not there is left to the insert to report.
  if (!TooShortToSet(name) || !FitsAFileName(name) || !platform::FileExists(document)) return document;
  const std::string folder = platform::CombinePath(platform::ParentOf(document), platform::StemOf(document) + "_named");
  const std::string copy = platform::CombinePath(folder, name + ".xdw");
  // The insertion would take a short form of the path, and the document that
  // short file name.
  if (!Xdw::FitsInAnsi(copy)) return document;
  platform::CreateDirectories(folder);
  platform::CopyFileOverwrite(document, copy);
  return copy;
}

}  // namespace folioset::Program
