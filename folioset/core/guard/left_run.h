#pragma once
// What a run's marker tells once nobody runs: the story that "status" tells,
// and what the next run, or "restore", does about it before its own work. The
// record alone decides; a side file counts only where the record names it and
// its digest is the one the record holds.
#include <optional>
#include <string>
#include <vector>

#include "folioset/core/guard/side_files.h"
#include "folioset/core/json/marker_json.h"

namespace folioset {

// What the run did to the binder.
enum class RunProgress { NotWritten, Writing, WritesDone };

// The changes to the binder that no commit has made stand yet, as the next
// run takes them over.
struct PendingChanges {
  bool Changed = false;  // the binder may be half-written
  // The copy of the binder before them (the backup, or the copy kept beside
  // an older backup), checked against the record; "" when none can be
  // trusted, and the backup then stays the restore point.
  std::string Undo;
  std::string UndoSha256;
  // The backup that their backup step replaced, checked; "" when none.
  std::string Older;
  std::string OlderSha256;
  bool operator==(const PendingChanges&) const = default;
};

struct LeftRun {
  std::string Command;  // "" when the record cannot be read
  RunProgress Progress = RunProgress::NotWritten;
  PendingChanges Pending;
  // The record's story in this version's words, whatever version wrote it:
  // what a run that takes the marker over keeps telling until it has dealt
  // with it.
  MarkerJson Story;
  // The copy that becomes the backup: what a commit left to do, or the older
  // backup of a run that never changed the binder. And what "restore" set
  // aside on its way to ".dbuk-old". "" when nothing is left.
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
