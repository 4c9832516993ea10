#pragma once
// The guard of one command that changes a binder: the run marker
// ("<binder>.dbuk-run") that keeps other Folioset processes out, the backup
// ("<binder>.dbuk") made just before the first write, and the rollback when
// the command fails. Also the questions read-only commands ask about a binder:
// is a command running on it, who runs it, when was its backup made.
//
// Shapes refined from the team's interfaces: Begin and Hold give an owning
// pointer; TryGrabEx's answer is a small record; BackupTime gives a record;
// Restore is a member of a guard that holds the marker (see Hold).
#include <cstdint>
#include <memory>
#include <string>

#include "folioset/core/json/marker_json.h"
#include "platform/file.h"
#include "text/datetime.h"

namespace folioset {

enum class MarkerState : std::int32_t { Absent = 0, Held = 1, Stale = 2 };

class BinderGuard {
 public:
  using MarkerJson = folioset::MarkerJson;

  // The guard of a command: takes the marker, writes its owner, and becomes
  // Active. None when another process holds the marker. OperationError when
  // the marker cannot be made: the folder refuses it (with the access hint),
  // or it cannot be made at all (no such folder, an invalid path).
  static std::unique_ptr<BinderGuard> Begin(const std::string& binder, const std::string& command, bool keepBackup);
  // The marker alone, for work that copies whole files ("restore"): not
  // Active, no note about an unfinished run. None when another process holds it.
  static std::unique_ptr<BinderGuard> Hold(const std::string& binder, const std::string& command);

  BinderGuard(const BinderGuard&) = delete;
  BinderGuard& operator=(const BinderGuard&) = delete;
  virtual ~BinderGuard();  // Dispose

  // The guard of the running command, or none.
  static BinderGuard* Active();

  // The backup step, before the command's first write; acts once. Throws
  // OperationError when the backup cannot be made, leaving the binder as it is.
  void BeforeWrite();
  // The command ended with 0 or 3: its writes stay.
  void Commit() { committed_ = true; }
  // Ends the guard: an uncommitted command that wrote gets its binder back as
  // it was when it started (or a binder it created deleted); then the marker
  // goes. Harmless twice.
  virtual void Dispose();
  // Closes the held marker and, with `deleteFile`, deletes it while it is
  // still held. Only the first call acts.
  void ReleaseMarker(bool deleteFile);
  // Copies the backup back over the binder, setting the binder's present
  // content aside as "<binder>.dbuk-old" unless it already equals the
  // backup; then deletes the marker. OperationError when there is no backup;
  // platform errors of the copies pass on, and a marker left by an earlier
  // run then stays.
  void Restore();

  static MarkerState MarkerHeld(const std::string& binder);
  // "PC: <machine> / 利用者: <user> / 処理: <command> / 開始: <startedAt>",
  // or "" when the marker cannot be read or is not such a record.
  static std::string DescribeOwner(const std::string& binder);
  // "✘ このバインダーは別の処理が更新中です（<owner>）。", the owner part only when known.
  static std::string BusyLine(const std::string& binder);

  struct BackupStamp {
    bool Exists = false;
    text::Ticks LocalTime = 0;  // last write of the backup, local time; 0 when none
    bool operator==(const BackupStamp&) const = default;
  };
  static BackupStamp BackupTime(const std::string& binder);

  struct Grab {
    platform::File Marker;      // open: grabbed (read-write, others may only read)
    bool AccessDenied = false;  // the system refused the open
    bool Missing = false;       // `create` was false and there is no file
    bool Busy() const { return !Marker.IsOpen() && !AccessDenied && !Missing; }
  };
  // Only a sharing or lock violation means busy; other failures throw
  // platform::PlatformError.
  static Grab TryGrabEx(const std::string& path, bool create);
  // True when the file is gone afterwards (deleted or never there).
  static bool Delete(const std::string& path);

  const std::string BinderPath;
  const std::string BackupPath;  // BinderPath + ".dbuk"
  const std::string MarkerPath;  // BinderPath + ".dbuk-run"

  bool Existed() const { return existed_; }
  bool Touched() const { return touched_; }
  bool Committed() const { return committed_; }

 private:
  BinderGuard(const std::string& binder, bool keepBackup);
  static std::unique_ptr<BinderGuard> TakeMarker(const std::string& binder, bool keepBackup);
  void WriteOwner(const std::string& command);
  void RollBack();

  platform::File marker_;
  bool markerReleased_ = false;
  bool markerExisted_ = false;  // left by an earlier run that did not finish
  bool existed_ = false;
  bool keepOldBackup_ = false;
  bool olderBackupKept_ = false;  // the kept backup predates this command
  bool touched_ = false;
  bool committed_ = false;
  bool disposed_ = false;
  std::string undoPath_;  // this command's own copy of the binder, when the backup is older
};

}  // namespace folioset
