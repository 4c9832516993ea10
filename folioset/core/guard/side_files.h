#pragma once
// The files a binder's guard keeps beside the binder, each named by the
// binder's full path followed by its suffix, and what each one is for. Only
// the holder of the run marker writes any of them.
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "platform/error.h"

namespace folioset {

struct SideFiles {
  explicit SideFiles(const std::string& binder);

  std::string Binder;
  // The restore point: from a command's backup step on, the binder as it was
  // before that command first wrote it, or the older backup it keeps.
  std::string Backup;  // ".dbuk"
  // The run marker: who runs, and the record that alone decides how the next
  // run recovers from this one.
  std::string Marker;  // ".dbuk-run"
  // The backup that the backup step replaced, kept aside until the command
  // commits (it goes) or fails (it is the backup again).
  std::string Older;  // ".dbuk-older"
  // Where the command keeps an older backup: the binder before it, what a
  // rollback puts back.
  std::string Undo;  // ".dbuk-undo"
  // The binder as a command found it after a run that died while changing it:
  // that command's own rollback.
  std::string Found;  // ".dbuk-found"
  // The binder as "restore" found it; only "restore" writes it.
  std::string SetAside;  // ".dbuk-old"
  // What "restore" sets aside, whole, until the backup is in the binder's place.
  std::string SetAsideNext;  // ".dbuk-old-new"

  // Copies on their way to their places: never trusted once their run is over.
  std::string CopyTemp;      // ".dbuk-tmp", to the binder
  std::string BackupTemp;    // ".dbuk-new"
  std::string UndoTemp;      // ".dbuk-undo-tmp"
  std::string FoundTemp;     // ".dbuk-found-tmp"
  std::string SetAsideTemp;  // ".dbuk-old-tmp"

  // What an earlier version of the guard kept beside the binder; read by
  // nobody now, left for the user.
  std::string Previous;  // ".dbuk-prev"

  // The suffix of a side file of this binder ("" for another path): how a
  // record names it.
  std::string SuffixOf(const std::string& path) const;
  // Every side file but the marker, the backup and what "restore" set aside:
  // the ones that only a record can vouch for.
  std::vector<std::string> Transient() const;
  // Every side file the guard may write.
  std::vector<std::string> Written() const;
  // Every side file, each once.
  std::vector<std::string> All() const;
};

// What stands where a side file must go instead of a plain file: a link,
// which would have the side file written through it somewhere else or read
// from there, a folder, or something else that is not a file of data (a
// pipe, a device). The sentence that names it and says what to do; none when
// the name is free or holds a plain file.
std::optional<std::string> InTheWay(const std::string& side);
// The same, and after a refusal of the system: a file of another user there.
std::optional<std::string> InTheWay(const std::string& side, const platform::PlatformError& refusal);
// OperationError naming the first side file that something is in the way
// of, then `tail`.
void RefuseWhatIsInTheWay(const std::vector<std::string>& sides, const std::string& tail = "");

}  // namespace folioset
