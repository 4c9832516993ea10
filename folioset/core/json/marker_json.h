#pragma once
// Who holds a binder's run marker: the text the guard writes into the marker
// file so that another command can say who is working on the binder.
#include <cstdint>
#include <string>

namespace folioset {

// The guard class exposes this as BinderGuard::MarkerJson.
struct MarkerJson {
  std::string Command;    // the command word, "build" for the plain build
  std::string StartedAt;  // local time, "yyyy-MM-dd HH:mm:ss"
  std::int32_t Pid = 0;
  std::string Machine;
  std::string User;  // without the domain
  // The changes to the binder that no commit has made stand yet, so that the
  // record alone tells the next run what a run that died leaves it to do.
  // A command carries over the changes of a run that died while making them.
  bool Wrote = false;       // the binder may differ from its state before those changes
  bool WritesDone = false;  // the last write is saved: only the commit is left
  // The side file that holds the state before those changes (".dbuk-undo"),
  // "none" when there was no binder, "" when no copy is known to hold it;
  // and that copy's SHA-256, which ties it to this record.
  std::string Before;
  std::string BeforeSha256;
  bool Keep = false;  // the commit keeps the older backup and drops the copy
  // This command's own rollback copy, when the state before is an earlier run's.
  std::string Found;
  // "restore" only: the copy it puts in the binder's place and what it set
  // aside, with their digests, and whether the copy is in place.
  std::string Source;
  std::string SourceSha256;
  std::string SetAside;
  std::string SetAsideSha256;
  bool Placed = false;

  bool operator==(const MarkerJson&) const = default;
};

}  // namespace folioset
