#pragma once
// The guard of one command that changes a binder: the run marker
// ("<binder>.dbuk-run") that keeps other Folioset processes out and tells how
// far the run got, the backup ("<binder>.dbuk") made just before the first
// write, and the rollback when the command fails. Also the questions
// read-only commands ask about a binder: is a command running on it, who runs
// it, how far did a run that died get, when was its restore point made.
//
// The side files and their roles are in side_files.h; the marker's file in
// marker_file.h, and how its story is read back in left_run.h.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "folioset/core/guard/left_run.h"
#include "folioset/core/guard/marker_file.h"
#include "folioset/core/guard/side_files.h"
#include "folioset/core/json/marker_json.h"
#include "platform/file.h"
#include "text/datetime.h"

namespace folioset {

enum class MarkerState : std::int32_t { Absent = 0, Held = 1, Stale = 2 };

class BinderGuard {
 public:
  using MarkerJson = folioset::MarkerJson;

  // The guard of a command: takes the marker, recovers what a run that died
  // before it changed the binder left beside it, writes its owner and becomes
  // Active. None when another process holds the marker. OperationError when
  // the marker cannot be made (the folder refuses it, with the access hint,
  // or it cannot be made at all) or an earlier run's restore point cannot be
  // put back.
  static std::unique_ptr<BinderGuard> Begin(const std::string& binder, const std::string& command, bool keepBackup);
  // The marker alone, for "restore": not Active; Restore does the rest. None
  // when another process holds it.
  static std::unique_ptr<BinderGuard> Hold(const std::string& binder, const std::string& command);

  BinderGuard(const BinderGuard&) = delete;
  BinderGuard& operator=(const BinderGuard&) = delete;
  virtual ~BinderGuard();  // Dispose

  // The guard of the running command, or none.
  static BinderGuard* Active();

  // The backup step, before the command's first write; acts once. Throws
  // OperationError when the backup cannot be made, leaving the binder as it is.
  void BeforeWrite();
  // Just before the command first changes the binder file: the marker says so
  // from here on. Throws OperationError when the marker cannot say it; the
  // binder is then as it was.
  void BeforeChange();
  // The command's last write is saved: a death from here on leaves a finished
  // binder, and the marker says so.
  void WritesDone();
  // The command ended with 0 or 3: its writes stay.
  void Commit() { committed_ = true; }
  // Ends the guard: an uncommitted command that wrote gets its binder back as
  // it was when it started (or a binder it created deleted), and the backup it
  // replaced back; then the marker goes, unless it must still tell of a binder
  // that may be half-written. Harmless twice.
  virtual void Dispose();
  // Closes the held marker and, with `deleteFile`, deletes it while it is
  // still held. Only the first call acts.
  void ReleaseMarker(bool deleteFile);
  // Puts the backup back over the binder, so that a binder stands at its path
  // at every moment: the backup is copied beside the binder and given to
  // `checkCopy` (which throws when it is no binder); the binder's present
  // content, unless it already equals the backup, goes to "<binder>.dbuk-old";
  // after a run that died while writing, the backup that run replaced is the
  // backup again. OperationError when there is no backup, it does not open,
  // or a step fails; the marker then tells what stands.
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
  // The user's restore point: the backup, or the one a running or dead
  // command set aside while it had not yet changed the binder.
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
  bool Touched() const { return phase_ != Phase::Holding; }
  bool Committed() const { return committed_; }

 private:
  // How far the command has got with the binder.
  enum class Phase {
    Holding,   // the marker is held; the binder is as the command found it
    BackedUp,  // the state before is kept beside: the command may write
    Changing,  // the marker says the binder file may change from here on
    Done,      // the last write is saved, and the marker says so
    Ended,     // disposed
  };

  BinderGuard(const std::string& binder, bool keepBackup);
  static std::unique_ptr<BinderGuard> TakeMarker(const std::string& binder, bool keepBackup);
  // Whether the run that left the marker may have left the binder half-written.
  bool FoundUnfinished() const;
  void RecoverFoundRun();
  void FinishLeftRestore();
  void WriteOwner(const std::string& command);
  void SaveOwner();
  void SaveOwnerOrStop();
  void NoteMarkerFailure(const std::exception& error);
  void MakeUndoCopy();
  void ReplaceBackup();
  bool PutPreviousBackupBack();
  void TellFoundStoryAgain();
  void FinishUntouched();
  void FinishCommitted();
  void DeleteHalfMade();
  void RollBack();
  void ReportFailedRollBack(const std::string& source, const std::exception& error);
  void RefuseFoldersBeforeRestore() const;
  void PutBackupInPlace(const std::function<void(const std::string& copy)>& checkCopy, bool carried);

  SideFiles files_;
  MarkerFile marker_;
  MarkerJson owner_;
  std::optional<std::string> foundBytes_;  // the marker an earlier run left, as found
  std::optional<LeftRun> found_;           // and what it tells
  bool existed_ = false;
  bool keepOldBackup_ = false;
  Phase phase_ = Phase::Holding;
  std::string before_;  // the suffix of the side file that holds the binder as found; "none" when it did not exist
  bool committed_ = false;
  bool released_ = false;   // the marker is closed
  bool restoring_ = false;  // a guard of "restore" (Hold), which writes no DocuWorks content
};

}  // namespace folioset
