#pragma once
// The files a binder's guard keeps beside the binder, each named by the
// binder's full path followed by its suffix, and what each one is for. Only
// the holder of the run marker writes any of them.
#include <initializer_list>
#include <string>

namespace folioset {

struct SideFiles {
  explicit SideFiles(const std::string& binder);

  std::string Binder;
  // The restore point: the binder before the last command that wrote it.
  std::string Backup;  // ".dbuk"
  // The run marker: who runs, and how far the run got.
  std::string Marker;  // ".dbuk-run"
  // The backup that a running command replaced, until the command commits.
  std::string Previous;  // ".dbuk-prev"
  // A running command's own copy of the binder as it started, when it keeps
  // an older backup as the restore point.
  std::string Undo;  // ".dbuk-undo"
  // The binder as "restore" found it; only "restore" writes it.
  std::string SetAside;  // ".dbuk-old"
  // What "restore" sets aside, whole, until the backup is in the binder's place.
  std::string SetAsideNext;  // ".dbuk-old-new"

  // Copies on their way to the binder or the backup, to the undo copy, and to
  // what "restore" sets aside: never trusted once their run is over.
  std::string CopyTemp;      // ".dbuk-tmp"
  std::string UndoTemp;      // ".dbuk-undo-tmp"
  std::string SetAsideTemp;  // ".dbuk-old-tmp"

  // The suffix of a side file of this binder ("" for another path), and the
  // side file named by a suffix ("" for a suffix that names none).
  std::string SuffixOf(const std::string& path) const;
  std::string BySuffix(const std::string& suffix) const;
};

// A folder where a side file must go is in the way rather than a refusal of
// the system, and a link there would have the side file written through it
// somewhere else: OperationError naming the first such one, then `tail`.
void RefuseWhatIsInTheWay(std::initializer_list<const std::string*> sides, const std::string& tail = "");

}  // namespace folioset
