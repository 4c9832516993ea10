#pragma once
// The record of a binder's run marker: who holds the marker, so that another
// command can say who is working on the binder, and how far the run got with
// which copies, so that the record alone tells the next run what a run that
// died leaves it to do. Its members are listed once, in ForEachMember, which
// both its writer and its reader go by.
#include <cstdint>
#include <optional>
#include <string>

namespace folioset {

// The guard class exposes this as BinderGuard::MarkerJson.
struct MarkerJson {
  std::string Command;    // the command word, "build" for the plain build
  std::string StartedAt;  // local time, "yyyy-MM-dd HH:mm:ss"
  std::int32_t Pid = 0;
  std::string Machine;
  std::string User;  // without the domain
  // The changes to the binder that no commit has made stand yet. A command
  // carries over the changes of a run that died while making them.
  bool Wrote = false;       // the binder may differ from its state before those changes
  bool WritesDone = false;  // the last write is saved: only the commit is left
  // The side file that holds the state before those changes (".dbuk", or
  // ".dbuk-undo" where an older backup is kept), "none" when there was no
  // binder, "" when no copy is known to hold it; and that copy's SHA-256,
  // which ties it to this record.
  std::string Before;
  std::string BeforeSha256;
  // Where "before" is ".dbuk-undo": the commit keeps the older backup and
  // drops the copy; else the copy becomes the backup.
  bool Keep = false;
  // The backup that the backup step replaced, kept aside (".dbuk-older")
  // until the commit drops it or a failure puts it back.
  std::string Older;
  std::string OlderSha256;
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

// The owner's members of `record` alone, its story untold.
inline MarkerJson OwnerOf(const MarkerJson& record) {
  return {record.Command, record.StartedAt, record.Pid, record.Machine, record.User};
}

// Every member under its JSON name, in declaration order.
template <typename Record, typename Visit>
void ForEachMember(Record& record, Visit&& visit) {
  visit("command", record.Command);
  visit("startedAt", record.StartedAt);
  visit("pid", record.Pid);
  visit("machine", record.Machine);
  visit("user", record.User);
  visit("wrote", record.Wrote);
  visit("writesDone", record.WritesDone);
  visit("before", record.Before);
  visit("beforeSha256", record.BeforeSha256);
  visit("keep", record.Keep);
  visit("older", record.Older);
  visit("olderSha256", record.OlderSha256);
  visit("found", record.Found);
  visit("source", record.Source);
  visit("sourceSha256", record.SourceSha256);
  visit("setAside", record.SetAside);
  visit("setAsideSha256", record.SetAsideSha256);
  visit("placed", record.Placed);
}

// A marker's bytes read as the record: members that are missing, null or of
// another type take their defaults.
struct MarkerRead {
  MarkerJson Record;
  bool OwnerWellTyped = true;  // the owner's members are text or null
  bool TellsProgress = false;  // "wrote" and "writesDone" are there
  bool KeepsDigests = false;   // "beforeSha256" is there: its copies are tied to it
};
// None when the bytes are no JSON object.
std::optional<MarkerRead> ReadMarkerJson(const std::string& bytes);

}  // namespace folioset
