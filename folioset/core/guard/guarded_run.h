#pragma once
// The guarded run of a command that changes a binder, and the checks and the
// write-open that commands use inside it.
//
// The calling sequence of a writer, and what each step leaves if the process
// dies right after it:
//
//   Guarded          takes the marker; deals with what a dead run left;
//                    writes its owner            -> the story it took over
//   EnsureNotLocked  on an existing binder: a viewer holding it refuses
//                    the command                 -> the same
//   OpenBinderForWrite (or CreateBinder)
//                    the backup step: the binder copied to the backup, the
//                    backup it replaces kept aside, named by the record
//                                                -> a binder as it was, whose
//                                                   backup the next run puts back
//   SaveBinder       records "wrote", then saves -> a binder "restore" brings back
//   WritesDone       after the last save         -> a commit the next run finishes
//   Guarded's end    commit (the backup it replaced goes) or roll back (the
//                    binder back from its copy, the backup it replaced put
//                    back); the marker goes, unless it must still tell what
//                    stands
//
#include <functional>
#include <string>
#include <vector>

#include "folioset/core/xdw/document.h"

namespace folioset::Program {

// Runs `body` under the binder's guard and returns its exit code: 4 with the
// busy lines when another process holds the binder; an error of the body is
// printed as "エラー: " and the message and gives 1; exit codes other than 0
// and 3 undo the body's writes. Errors of the checks before the body
// (EnsureBinder, taking the marker) pass to the caller.
int Guarded(const std::string& binder, const std::string& command, const std::vector<std::string>& args,
            const std::function<int()>& body);

// Refuses an existing DocuWorks document where a binder is wanted; a missing
// file or one that cannot be opened passes (the command's own open reports it).
void EnsureBinder(const std::string& path);
// "--keep-backup" in any letter case, at any position.
bool KeepBackup(const std::vector<std::string>& args);
// Whether the argument is that option word, in any letter case.
bool IsKeepBackupOption(const std::string& arg);
// How a command opens an existing binder to save changes to it: the running
// guard makes its backup first. (A handle closed unsaved, such as the trial of
// a name, needs none.) The caller owns the handle.
Xdw::Document OpenBinderForWrite(const std::string& path);
// Refuses a binder that another program (a viewer) holds open; other platform
// errors pass unchanged. For writers: a holder met is waited for a short,
// bounded while first, since a reader's open is brief.
void EnsureNotLocked(const std::string& path);
// The same refusal at one look, for readers, which must not wait. It asks for
// reading only, alone, so a binder the user may read but not write passes; a
// refused read passes as that platform error.
void EnsureNotLockedNow(const std::string& path);
// Saves the binder that OpenBinderForWrite opened: the running guard first
// records that the binder file is about to change.
void SaveBinder(Xdw::Handle binder, const std::string& label);
// The command has saved its last write: the running guard's marker says so,
// so that a death in the listing and the closing lines reads as finished.
void WritesDone();

}  // namespace folioset::Program
