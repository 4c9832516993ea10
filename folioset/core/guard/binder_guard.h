#pragma once
// The guard of one command that changes a binder: the run marker
// ("<binder>.dbuk-run") that keeps other Folioset processes out, the backup
// ("<binder>.dbuk") made just before the first write, and the rollback when
// the command fails. Also the questions read-only commands ask about a binder:
// is a command running on it, who runs it, when was its backup made.
//
// Begin and Hold give an owning pointer; TryGrabEx's answer is a small
// record; BackupTime gives a record; Restore is a member of a guard that holds
// the marker (see Hold).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "folioset/core/json/marker_json.h"
#include "platform/file.h"
#include "text/datetime.h"

namespace folioset {

enum class MarkerState : std::int32_t { Absent = 0, Held = 1, Stale = 2 };

// What the marker of a run says the run did to the binder. A marker that does
// not say (empty, damaged, written before markers said it) counts as Writing:
// the binder may be half-written.
enum class RunProgress { NotWritten, Writing, WritesDone };

class BinderGuard {
 public:
  using MarkerJson = folioset::MarkerJson;

  // The guard of a command: takes the marker, writes its owner, and becomes
  // Active. None when another process holds the marker. OperationError when
  // the marker cannot be made: the folder refuses it (with the access hint),
  // or it cannot be made at all (no such folder, an invalid path).
  static std::unique_ptr<BinderGuard> Begin(const std::string& binder, const std::string& command, bool keepBackup);
  // The marker alone, for work that copies whole files ("restore"): not
  // Active, no note about an unfinished run; a marker left by an earlier run
  // stays unless Restore finishes. None when another process holds it.
  static std::unique_ptr<BinderGuard> Hold(const std::string& binder, const std::string& command);

  BinderGuard(const BinderGuard&) = delete;
  BinderGuard& operator=(const BinderGuard&) = delete;
  virtual ~BinderGuard();  // Dispose

  // The guard of the running command, or none.
  static BinderGuard* Active();

  // The backup step, before the command's first write; acts once. Throws
  // OperationError when the backup cannot be made, leaving the binder as it is.
  void BeforeWrite();
  // The command's last write is saved: a death from here on leaves a finished
  // binder, and the marker says so.
  void WritesDone();
  // The command ended with 0 or 3: its writes stay.
  void Commit() { committed_ = true; }
  // Ends the guard: an uncommitted command that wrote gets its binder back as
  // it was when it started (or a binder it created deleted), and the backup it
  // replaced back; then the marker goes, except that a command that wrote
  // nothing leaves a marker that tells of an earlier run's writes as it found
  // it. Harmless twice.
  virtual void Dispose();
  // Closes the held marker and, with `deleteFile`, deletes it while it is
  // still held. Only the first call acts.
  void ReleaseMarker(bool deleteFile);
  // Puts the backup back over the binder, so that a binder stands at its path
  // at every moment: the backup is copied beside the binder and given to
  // `checkCopy` (which throws when it is no binder), the binder's present
  // content is copied aside as "<binder>.dbuk-old" unless it already equals
  // the backup, and the copy replaces the binder in one move; then the marker
  // goes. OperationError when there is no backup, it does not open, or a step
  // fails (the binder then is as it was); a marker left by an earlier run
  // then stays.
  void Restore(const std::function<void(const std::string& copy)>& checkCopy);

  static MarkerState MarkerHeld(const std::string& binder);
  // What the run that left or holds the marker has done; NotWritten when
  // there is no marker.
  static RunProgress Progress(const std::string& binder);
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
  void WriteMarker(const std::string& bytes);
  void SaveOwner();
  // Recorded before a first write, so that a death from then on reads as an
  // unfinished update.
  void MarkWrote();
  void ReplaceBackup();
  void PutPreviousBackupBack();
  void FinishMarker();
  void RollBack();

  platform::File marker_;
  MarkerJson owner_;
  bool markerReleased_ = false;
  bool markerExisted_ = false;  // left by an earlier run that did not finish
  std::string markerFound_;     // its bytes, put back when this command writes nothing
  RunProgress found_ = RunProgress::NotWritten;
  bool existed_ = false;
  bool keepOldBackup_ = false;
  bool olderBackupKept_ = false;    // the kept backup predates this command
  bool previousBackupAside_ = false;  // the backup this command replaced waits in ".dbuk-prev"
  bool touched_ = false;
  bool committed_ = false;
  bool disposed_ = false;
  bool holdOnly_ = false;  // from Hold: a marker left by an earlier run stays unless the work finishes
  std::string undoPath_;  // this command's own copy of the binder, when the backup is older
};

}  // namespace folioset
