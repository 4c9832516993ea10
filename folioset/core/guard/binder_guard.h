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
#include <vector>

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

  // The guard of a command: takes the marker, deals with what a run that died
  // left (finishes its commit, drops its copies, or takes over its changes),
  // writes its owner and becomes Active. None when another process holds the
  // marker. OperationError when the marker cannot be made (the folder refuses
  // it, with the access hint, or it cannot be made at all), when something is
  // in the way of a side file, or when what the earlier run left cannot be
  // dealt with; the marker then stays as it was.
  static std::unique_ptr<BinderGuard> Begin(const std::string& binder, const std::string& command, bool keepBackup);
  // The marker alone, for "restore": not Active; Restore does the rest. None
  // when another process holds it.
  static std::unique_ptr<BinderGuard> Hold(const std::string& binder, const std::string& command);

  BinderGuard(const BinderGuard&) = delete;
  BinderGuard& operator=(const BinderGuard&) = delete;
  virtual ~BinderGuard();  // Dispose

  // The guard of the running command, or none.
  static BinderGuard* Active();

  // The backup step, before the command's first write; acts once: the binder
  // is copied beside it, and only the commit makes that copy the backup.
  // Throws OperationError when the copy cannot be made, leaving the binder as
  // it is.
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
  // Ends the guard: a committed command's copy of the binder before it becomes
  // the backup; an uncommitted command that wrote gets its binder back as it
  // found it (or a binder it created deleted). A marker that was there before
  // the command, or that must still tell of a binder that may be half-written,
  // stays. Harmless twice.
  virtual void Dispose();
  // Closes the held marker and, with `deleteFile`, deletes it while it is
  // still held. Only the first call acts.
  void ReleaseMarker(bool deleteFile);
  // Puts the restore point back over the binder, so that a binder stands at
  // its path at every moment: after a run that died while changing the
  // binder, its copy of the binder before it; else the backup. The copy is
  // made beside the binder and given to `checkCopy` (which throws when it is
  // no binder); the binder's present content goes to "<binder>.dbuk-old".
  // OperationError when there is nothing to put back, it does not open, or a
  // step fails; the marker then tells what stands.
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
    text::Ticks LocalTime = 0;  // last write of the restore point, local time; 0 when none
    bool operator==(const BackupStamp&) const = default;
  };
  // The user's restore point, as "restore" would put it back: the backup, or
  // the copy a dead run kept of the binder before it.
  static BackupStamp BackupTime(const std::string& binder);
  // The file "restore" would put back, as "status" names it: the backup, the
  // copy a dead run kept of the binder before it, or the copy a finished
  // command's commit still has to make the backup.
  static std::string RestorePoint(const std::string& binder);
  // Side files that no marker vouches for, which the guard leaves alone: empty
  // while a command holds the marker.
  static std::vector<std::string> Leftovers(const std::string& binder);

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
  // How far the command has got with the binder, and what the marker's
  // record says in each phase:
  //
  //   phase     reached by              record                       a death leaves
  //   Holding   Begin                   what it took over            the story it took over
  //   BackedUp  BeforeWrite             the same (the copy unnamed)  the same
  //   Changing  BeforeChange, Restore   "wrote", the copy named      a binder "restore" brings back
  //   Done      WritesDone              "writesDone"                 a commit the next run finishes
  //   Ended     Dispose                 gone, or the story kept      -
  //
  // Holding -> BackedUp -> Changing -> Done, any of them -> Ended; a rollback
  // ends from BackedUp, Changing or Done.
  enum class Phase { Holding, BackedUp, Changing, Done, Ended };

  BinderGuard(const std::string& binder, bool keepBackup);
  static std::unique_ptr<BinderGuard> TakeOver(const std::string& binder, const std::string& command,
                                               bool keepBackup, bool restoring);
  void SettleFoundRun();
  void WriteOwner(const std::string& command);
  void SaveOwner();
  void SaveOwnerOrStop();
  void MakeUndoCopy();
  void MakeFoundCopy();
  const std::string& OwnCopy() const;
  void EndUntouched();
  void EndKeepingWhatWasFound();
  void FinishCommitted();
  void DeleteHalfMade();
  void RollBack();
  void ReportFailedRollBack(const std::string& source, const std::exception& error);
  std::string RestoreSource() const;
  void PutInBindersPlace(const std::string& source, const std::string& sourceSha256,
                         const std::function<void(const std::string& copy)>& checkCopy);

  SideFiles files_;
  MarkerFile marker_;
  MarkerJson owner_;
  std::optional<std::string> foundBytes_;  // the marker an earlier run left, as found
  std::optional<LeftRun> found_;           // and what it tells
  PendingChanges taken_;                   // the changes of a dead run this one takes over
  std::string ownSha256_;                  // the digest of this run's own copy of the binder
  bool existed_ = false;
  bool keepOldBackup_ = false;
  Phase phase_ = Phase::Holding;
  bool committed_ = false;
  bool released_ = false;   // the marker is closed
  bool restoring_ = false;  // a guard of "restore" (Hold), which writes no DocuWorks content
};

}  // namespace folioset
