#pragma once
// What a run's marker tells once nobody runs: the story that "status" tells,
// and what the next run, or "restore", does about it before its own work. The
// record alone decides; a side file counts only where the record names it and
// its digest is the one the record holds.
#include <optional>
#include <string>
#include <vector>

#include "folioset/core/guard/side_files.h"

namespace folioset {

// What the run did to the binder.
enum class RunProgress { NotWritten, Writing, WritesDone };

// The changes to the binder that no commit has made stand yet, as the next
// run takes them over.
struct PendingChanges {
  bool Changed = false;  // the binder may be half-written
  // The copy of the binder before them, checked against the record; "" when
  // none can be trusted, and the backup then stays the restore point.
  std::string Undo;
  std::string UndoSha256;
  bool Keep = false;  // their commit keeps the older backup
  bool operator==(const PendingChanges&) const = default;
};

struct LeftRun {
  std::string Command;  // "" when the record cannot be read
  RunProgress Progress = RunProgress::NotWritten;
  PendingChanges Pending;
  // What is left of a commit or a "restore" that finished its writes: the copy
  // that becomes the backup, and what "restore" set aside on its way to
  // ".dbuk-old" ("" when nothing is left).
  std::string ToBackup;
  std::string ToSetAside;
  // The record's copies that nobody needs once it is dealt with.
  std::vector<std::string> Drop;

  // Every side file the record vouches for.
  std::vector<std::string> Named() const;
};

// Judges the marker's bytes (none: they cannot be read) against the side
// files. An empty marker was made by a run that never wrote; a record that
// cannot be read, or one of a program that kept no digests, may have left the
// binder half-written with no copy to trust.
LeftRun ReadLeftRun(const SideFiles& files, const std::optional<std::string>& markerBytes);

}  // namespace folioset
