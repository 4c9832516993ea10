#pragma once
// What a reader sees of a binder's guard, looked at once: whether a command
// holds the run marker, who holds it, how far a run that died got, and the
// restore point. For "status", "view", "diff" and "restore"; a reader never
// writes a side file, and its look at the marker is brief, so that a writer
// starting beside it waits a moment rather than taking it for a running
// command.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "folioset/core/guard/left_run.h"
#include "folioset/core/guard/side_files.h"
#include "text/datetime.h"

namespace folioset {

enum class MarkerState : std::int32_t { Absent = 0, Held = 1, Stale = 2 };

class GuardView {
 public:
  explicit GuardView(const std::string& binder);

  // Absent also when the marker cannot be probed for access reasons.
  MarkerState State() const { return state_; }
  // "PC: <machine> / 利用者: <user> / 処理: <command> / 開始: <startedAt>",
  // or "" when the marker cannot be read or is not such a record.
  std::string Owner() const;
  // "✘ このバインダーは別の処理が更新中です（<owner>）。", the owner part only when known.
  std::string BusyLine() const;
  // What the run that left or holds the marker has done; NotWritten when
  // there is no marker.
  RunProgress Progress() const;
  // The file "restore" would put back: the backup, or after a run that died
  // while changing the binder beside a kept backup, its copy of the binder
  // before it; or a copy that is to become the backup again.
  std::string RestorePoint() const;

  struct BackupStamp {
    bool Exists = false;
    text::Ticks LocalTime = 0;  // last write of the restore point, local time; 0 when none
    bool operator==(const BackupStamp&) const = default;
  };
  BackupStamp BackupTime() const;
  // Side files that no marker vouches for: empty while a command holds the
  // marker.
  std::vector<std::string> Leftovers() const;

 private:
  SideFiles files_;
  MarkerState state_ = MarkerState::Absent;
  // What a marker that nobody holds tells; none otherwise. Judged on the
  // first question that needs it, since it reads the copies it names.
  const LeftRun* LeftByNobody() const;

  std::optional<std::string> bytes_;     // the marker's, when there is one that could be read
  bool marker_ = false;                  // there is a marker file
  mutable std::optional<LeftRun> left_;  // LeftByNobody, once judged
};

}  // namespace folioset
