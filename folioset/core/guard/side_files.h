#pragma once
// The files a binder's guard keeps beside the binder, each named by the
// binder's full path followed by its suffix, and what each one is for. Only
// the holder of the run marker writes any of them, and only a commit replaces
// the restore point.
#include <initializer_list>
#include <string>
#include <vector>

namespace folioset {

struct SideFiles {
  explicit SideFiles(const std::string& binder);

  std::string Binder;
  // The restore point: the binder before the last command that took effect.
  std::string Backup;  // ".dbuk"
  // The run marker: who runs, and the record that alone decides how the next
  // run recovers from this one.
  std::string Marker;  // ".dbuk-run"
  // The binder as it was before the changes not yet committed: what a
  // rollback or "restore" after a death puts back, and what the commit makes
  // the restore point.
  std::string Undo;  // ".dbuk-undo"
  // The binder as a command found it after a run that died while changing it
  // (whose copy stays the undo copy): that command's own rollback.
  std::string Found;  // ".dbuk-found"
  // The binder as "restore" found it; only "restore" writes it.
  std::string SetAside;  // ".dbuk-old"
  // What "restore" sets aside, whole, until the backup is in the binder's place.
  std::string SetAsideNext;  // ".dbuk-old-new"

  // Copies on their way to their places: never trusted once their run is over.
  std::string CopyTemp;      // ".dbuk-tmp", to the binder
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

// A folder where a side file must go is in the way rather than a refusal of
// the system, and a link there would have the side file written through it
// somewhere else, or read from there: OperationError naming the first such
// one, then `tail`.
void RefuseWhatIsInTheWay(const std::vector<std::string>& sides, const std::string& tail = "");

}  // namespace folioset
