/*
 * Builds each side file's path by appending a fixed suffix to the binder's path, and groups those
 * paths into the lists that commands check or clean up. InTheWay looks at what stands at one side
 * file's name and returns the sentence that stops a command. RefuseWhatIsInTheWay turns the first
 * such sentence into an OperationError.
 */
#include "folioset/core/guard/side_files.h"

#include "folioset/core/operation_error.h"
#include "platform/filesystem.h"
#include "platform/path.h"

namespace folioset {

SideFiles::SideFiles(const std::string& binder)
    : Binder(binder),
      Backup(binder + ".dbuk"),
      Marker(binder + ".dbuk-run"),
      Older(binder + ".dbuk-older"),
      Undo(binder + ".dbuk-undo"),
      Found(binder + ".dbuk-found"),
      SetAside(binder + ".dbuk-old"),
      SetAsideNext(binder + ".dbuk-old-new"),
      CopyTemp(binder + ".dbuk-tmp"),
      BackupTemp(binder + ".dbuk-new"),
      UndoTemp(binder + ".dbuk-undo-tmp"),
      FoundTemp(binder + ".dbuk-found-tmp"),
      SetAsideTemp(binder + ".dbuk-old-tmp"),
      Previous(binder + ".dbuk-prev") {}

std::string SideFiles::SuffixOf(const std::string& path) const {
  // A path no longer than the binder's gives "", so the binder itself has no suffix. For example,
  // "/a/book.xbd.dbuk-run" gives ".dbuk-run", and "/a/other" gives "".
  if (path.size() <= Binder.size() || path.compare(0, Binder.size(), Binder) != 0) return "";
  return path.substr(Binder.size());
}

std::vector<std::string> SideFiles::Transient() const {
  return {Older, Undo, Found, SetAsideNext, CopyTemp, BackupTemp, UndoTemp, FoundTemp, SetAsideTemp, Previous};
}

std::vector<std::string> SideFiles::Written() const {
  return {Marker, Backup, Older, Undo, Found, SetAside, SetAsideNext, CopyTemp, BackupTemp, UndoTemp, FoundTemp,
          SetAsideTemp};
}

// Previous is the one path not in Written, so appending it lists every side file once.
std::vector<std::string> SideFiles::All() const {
  std::vector<std::string> all = Written();
  all.push_back(Previous);
  return all;
}

std::optional<std::string> InTheWay(const std::string& side) {
  const std::string name = "「" + platform::FileNameOf(side) + "」";
  // The link test comes first, so a link is named as a link whatever it leads to.
  if (platform::IsLink(side)) return name + "がリンクになっているため中止しました。リンクを削除してください。";
  if (platform::DirectoryExists(side))
    return name + "という名前のフォルダがあるため中止しました。フォルダの名前を変えてください。";
  if (platform::Exists(side) && !platform::RegularFileExists(side))
    return name + "が通常のファイルではない（パイプやデバイスなど）ため中止しました。削除してください。";
  return std::nullopt;
}

std::optional<std::string> InTheWay(const std::string& side, const platform::PlatformError& refusal) {
  if (std::optional<std::string> thing = InTheWay(side)) return thing;
  // Another user's file is only named once nothing else stands there and the system refused with
  // AccessDenied.
  if (refusal.Kind() == platform::ErrorKind::AccessDenied && platform::OwnedByAnotherUser(side))
    return "「" + platform::FileNameOf(side) +
           "」がほかの利用者のファイルで書き換えられないため中止しました。その利用者に削除してもらってください。";
  return std::nullopt;
}

void RefuseWhatIsInTheWay(const std::vector<std::string>& sides, const std::string& tail) {
  // Stops at the first side file in the way, so later ones are not examined. `tail` is appended
  // after the sentence, such as a note that the binder is unchanged.
  for (const std::string& side : sides)
    if (std::optional<std::string> thing = InTheWay(side)) throw OperationError(*thing + tail);
}

}  // namespace folioset
