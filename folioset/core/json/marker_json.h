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
  // What the run has done to the binder, so that a marker left behind tells
  // an untouched binder from a half-written one and from a finished one.
  bool Wrote = false;       // past the backup step: the binder may have changed
  bool WritesDone = false;  // the last write is saved
  // Where the run keeps the binder as it found it, once it may change it: the
  // side file's suffix (".dbuk", ".dbuk-undo", ".dbuk-old-new"), "none" when
  // there was no binder, "" when no copy may show the binder unchanged.
  std::string Before;

  bool operator==(const MarkerJson&) const = default;
};

}  // namespace folioset
