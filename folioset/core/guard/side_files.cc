#include "folioset/core/guard/side_files.h"

#include "folioset/core/operation_error.h"
#include "platform/filesystem.h"
#include "platform/path.h"

namespace folioset {
namespace {

// The ones a marker may name as the place of a run's state before.
constexpr const char* kNamed[] = {".dbuk", ".dbuk-undo", ".dbuk-old-new"};

}  // namespace

SideFiles::SideFiles(const std::string& binder)
    : Binder(binder),
      Backup(binder + ".dbuk"),
      Marker(binder + ".dbuk-run"),
      Previous(binder + ".dbuk-prev"),
      Undo(binder + ".dbuk-undo"),
      SetAside(binder + ".dbuk-old"),
      SetAsideNext(binder + ".dbuk-old-new"),
      CopyTemp(binder + ".dbuk-tmp"),
      UndoTemp(binder + ".dbuk-undo-tmp"),
      SetAsideTemp(binder + ".dbuk-old-tmp") {}

std::string SideFiles::SuffixOf(const std::string& path) const {
  if (path.size() <= Binder.size() || path.compare(0, Binder.size(), Binder) != 0) return "";
  return path.substr(Binder.size());
}

std::string SideFiles::BySuffix(const std::string& suffix) const {
  for (const char* named : kNamed)
    if (suffix == named) return Binder + suffix;
  return "";
}

void RefuseWhatIsInTheWay(std::initializer_list<const std::string*> sides, const std::string& tail) {
  for (const std::string* side : sides) {
    if (platform::IsLink(*side))
      throw OperationError("「" + platform::FileNameOf(*side) +
                           "」がリンクになっているため中止しました。リンクを削除してください。" + tail);
    if (platform::DirectoryExists(*side))
      throw OperationError("「" + platform::FileNameOf(*side) +
                           "」という名前のフォルダがあるため中止しました。フォルダの名前を変えてください。" + tail);
  }
}

}  // namespace folioset
