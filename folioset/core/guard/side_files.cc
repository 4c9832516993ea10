#include "folioset/core/guard/side_files.h"

#include "folioset/core/operation_error.h"
#include "platform/filesystem.h"
#include "platform/path.h"

namespace folioset {

SideFiles::SideFiles(const std::string& binder)
    : Binder(binder),
      Backup(binder + ".dbuk"),
      Marker(binder + ".dbuk-run"),
      Undo(binder + ".dbuk-undo"),
      Found(binder + ".dbuk-found"),
      SetAside(binder + ".dbuk-old"),
      SetAsideNext(binder + ".dbuk-old-new"),
      CopyTemp(binder + ".dbuk-tmp"),
      UndoTemp(binder + ".dbuk-undo-tmp"),
      FoundTemp(binder + ".dbuk-found-tmp"),
      SetAsideTemp(binder + ".dbuk-old-tmp"),
      Previous(binder + ".dbuk-prev") {}

std::string SideFiles::SuffixOf(const std::string& path) const {
  if (path.size() <= Binder.size() || path.compare(0, Binder.size(), Binder) != 0) return "";
  return path.substr(Binder.size());
}

std::vector<std::string> SideFiles::Transient() const {
  return {Undo, Found, SetAsideNext, CopyTemp, UndoTemp, FoundTemp, SetAsideTemp, Previous};
}

std::vector<std::string> SideFiles::Written() const {
  return {Marker, Backup, Undo, Found, SetAside, SetAsideNext, CopyTemp, UndoTemp, FoundTemp, SetAsideTemp};
}

std::vector<std::string> SideFiles::All() const {
  std::vector<std::string> all = Written();
  all.push_back(Previous);
  return all;
}

void RefuseWhatIsInTheWay(const std::vector<std::string>& sides, const std::string& tail) {
  for (const std::string& side : sides) {
    if (platform::IsLink(side))
      throw OperationError("「" + platform::FileNameOf(side) +
                           "」がリンクになっているため中止しました。リンクを削除してください。" + tail);
    if (platform::DirectoryExists(side))
      throw OperationError("「" + platform::FileNameOf(side) +
                           "」という名前のフォルダがあるため中止しました。フォルダの名前を変えてください。" + tail);
  }
}

}  // namespace folioset
