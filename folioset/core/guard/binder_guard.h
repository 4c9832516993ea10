#pragma once
// The guard of one command that changes a binder: the run marker
// ("<binder>.dbuk-run") that keeps other Folioset processes out and tells how
// far the run got, the backup ("<binder>.dbuk") made just before the first
// write, and the rollback when the command fails.
//
// The side files and their roles are in side_files.h; the marker's file in
// marker_file.h, its record in marker_json.h, how its story is read back in
// left_run.h, and what readers see in guard_view.h.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "folioset/core/guard/guard_view.h"
#include "folioset/core/guard/left_run.h"
#include "folioset/core/guard/marker_file.h"
#include "folioset/core/guard/side_files.h"
#include "folioset/core/guard/whole_copy.h"
#include "folioset/core/json/marker_json.h"
#include "platform/file.h"

namespace folioset {

class BinderGuard {
 public:
  using MarkerJson = folioset::MarkerJson;
  using BackupStamp = GuardView::BackupStamp;

  // The guard of a command: takes the marker (waiting a moment for a reader's
  // look at it), deals with what a run that died left (finishes its commit,
  // puts back what it set aside, or takes over its changes), writes its
  // owner and becomes Active. None when another process holds the marker.
  // OperationError when the marker cannot be made (the folder refuses it,
  // with the access hint, or it cannot be made at all), when something is in
  // the way of a side file, or when what the earlier run left cannot be dealt
  // with; the marker then tells what it told.
  static std::unique_ptr<BinderGuard> Begin(const std::string& binder, const std::string& command, bool keepBackup);
  // The marker alone, for "restore": not Active; Restore does the rest. None
  // when another process holds it.
  static std::unique_ptr<BinderGuard> Hold(const std::string& binder, const std::string& command);

  BinderGuard(const BinderGuard&) = delete;
  BinderGuard& operator=(const BinderGuard&) = delete;
  virtual ~BinderGuard();  // Dispose

  // The guard of the running command, or none.
  static BinderGuard* Active();

  // The backup step, before the command's first write; acts once. The binder
  // is copied to the backup, the backup it replaces kept aside until the
  // end; with an older backup kept, the copy goes beside it instead. Throws
  // OperationError when the copy cannot be made, leaving the binder and its
  // backup as they were.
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
  // Ends the guard: a committed command drops the backup it replaced (or,
  // beside a kept backup, its copy); an uncommitted one that wrote gets its
  // binder back as it found it and the backup it replaced put back (or a
  // binder it created deleted). A marker that was there before the command,
  // or that must still tell of a binder that may be half-written, stays.
  // Harmless twice.
  virtual void Dispose();
  // Closes the held marker and, with `deleteFile`, deletes it while it is
  // still held. Only the first call acts.
  void ReleaseMarker(bool deleteFile);
  // Puts the restore point back over the binder, so that a binder stands at
  // its path at every moment: the backup, or after a run that died while
  // changing the binder beside a kept backup, its copy of the binder before
  // it. The copy is made beside the binder and given to `checkCopy` (which
  // throws when it is no binder); the binder's present content goes to
  // "<binder>.dbuk-old", unless it is half-written and that file holds what
  // an earlier "restore" set aside. OperationError when there is nothing to
  // put back, it does not open, or a step fails; the marker then tells what
  // stands.
  void Restore(const std::function<void(const std::string& copy)>& checkCopy);

  // The readers' questions, as GuardView answers them.
  static MarkerState MarkerHeld(const std::string& binder) { return GuardView(binder).State(); }
  static std::string DescribeOwner(const std::string& binder) { return GuardView(binder).Owner(); }
  static BackupStamp BackupTime(const std::string& binder) { return GuardView(binder).BackupTime(); }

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
  //   phase     reached by      record                            a death leaves
  //   Holding   Begin, Hold     what it took over, then its own   the story it took over
  //   BackedUp  BeforeWrite     the copies named ("before", and   a binder as it was: the
  //                             "older" before the backup moves)  next run undoes the step
  //   Changing  BeforeChange    "wrote"                           a binder "restore" brings back
  //   Done      WritesDone,     "writesDone"; for "restore"       a commit the next run finishes
  //             Restore         "placed"
  //   Ended     Dispose         gone, or the story kept           -
  //
  // A command: Holding -> BackedUp -> Changing -> Done; BackedUp -> Done for
  // one that saves nothing; "restore": Holding -> Done, its copies recorded
  // in Holding. Any phase -> Ended; a rollback ends from BackedUp, Changing
  // or Done.
  enum class Phase { Holding, BackedUp, Changing, Done, Ended };

  BinderGuard(const std::string& binder, bool keepBackup);
  static std::unique_ptr<BinderGuard> TakeOver(const std::string& binder, const std::string& command,
                                               bool keepBackup, bool restoring);
  void SettleFoundRun();
  void WriteOwner(const std::string& command);
  void SaveOwner();
  void SaveOwnerOrStop();
  void MakeBackup();
  void MakeUndoCopy();
  void MakeFoundCopy();
  std::string CopyOfBinder(const std::string& to, const std::string& temp);
  WholeCopy::Copy CopyToTemp(const std::string& to, const std::string& temp);
  void PutOlderBack();
  std::string OwnCopy() const;
  bool BeforeIsUndo() const;
  void EndUntouched();
  void EndKeepingWhatWasFound();
  void FinishCommitted();
  void DeleteHalfMade();
  void RollBack();
  void ReportFailedRollBack(const std::string& source, const std::exception& error);
  std::string RestoreSource() const;
  void PutInBindersPlace(platform::File& source, const std::string& sourceName, const std::string& sourceSha256,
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
  bool olderAside_ = false;  // this run moved the backup aside, to put back unless it commits
  Phase phase_ = Phase::Holding;
  bool committed_ = false;
  bool released_ = false;   // the marker is closed
  bool restoring_ = false;  // a guard of "restore" (Hold), which writes no DocuWorks content
};

}  // namespace folioset
