#pragma once
// The fault sweep: runs a writing command as a child process with the
// DocuWorks stand-in killing it or failing it at each DocuWorks call it makes,
// and, with plan.fileSteps, the program itself ending or failing at each of
// its file steps on the binder and its side files; after each run it checks
// that nothing was lost and that the marker's story is true.
//
// Use from a command's test (link qm_folioset_testsupport):
//
//   testsupport::TempFolder folder;
//   fixture::SweepPlan plan;
//   plan.binder = folder / "book.xbd";
//   plan.setUp = [&] { /* write the binder (and any side files) as the run starts from */ };
//   plan.command = {fixture::KillableFolioset(), {"rename", plan.binder, "1", "新しい名前"}};
//   plan.restore = fixture::CommandRun{fixture::KillableFolioset(), {"restore", plan.binder}};
//   std::vector<fixture::SweepProblem> problems = fixture::SweepProblems(plan);
//   EXPECT_TRUE(problems.empty()) << fixture::Described(problems);
//
// A long sweep is judged in slices (sweep_slices.h), one test each: the plan
// gets a name, its files lie in SweepFolder(name), and each test passes its
// slice to SweepProblems. The clean run is made once per process for a name.
//
// First a clean run lists the calls (QM_XDW_TRACE) and the file steps
// (QM_FILE_STEP_TRACE) and gives the state after success. Then for every call
// position, from a fresh setUp (every side file of the binder deleted first),
// one run with the call dying ("die"; "die-midway" too for XDW_SaveDocument)
// and one with it failing (plan.failCode); and with plan.fileSteps one run
// dying and one failing at every file step. Every run starts with an older
// backup beside the binder when setUp leaves no backup and no marker.
//
// The rule each run is judged by: a run that ended with success reached the
// state after; a run that failed and left no marker put the binder back and
// kept its backup. Any other run (a death, or a failure that left a marker)
// is recovered as "status" advises: "restore" when the marker says the run
// may have left the binder half-written, nothing when it says the writes were
// done, the command again otherwise. The story must be true (never written:
// the binder as before; writes done: as after), and after the recovery the
// binder is as before with the restore point (the backup the run started
// with) as its backup, or as after with the backup the clean run left. The
// state before, the restore point and what an earlier "restore" set aside
// must each still be in some side file, but where a command that committed
// rotated the restore point away or a "restore" that took effect replaced
// what was set aside. With plan.keptBackup the older backup comes through
// every run byte for byte.
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "folioset/testsupport/command_run.h"
#include "folioset/testsupport/sweep_slices.h"
#include "testsupport/temp_folder.h"

namespace folioset::fixture {

// One start of a program: no shell, the test's environment plus `environment`.
struct CommandRun {
  std::string program;
  std::vector<std::string> arguments;
  std::vector<std::pair<std::string, std::string>> environment = {};

  bool operator==(const CommandRun&) const = default;
};

// Folioset built with the switches that end or fail it at a file step.
std::string KillableFolioset();

// The file's bytes, or "<missing>".
std::string BytesOrMissing(const std::string& path);

// One DocuWorks call as the stand-in's trace gives it.
struct TracedCall {
  std::string function;
  std::string arguments;  // as QM_XDW_FAULTS aims at them: "3,KORVEX_SRC"
};

// One file step as the program's trace gives it: "move", the path.
struct TracedStep {
  std::string step;
  std::string path;
};

// The child's exit code and standard output, and its calls and steps.
struct RunResult : Outcome {
  std::vector<TracedCall> calls;  // in call order
  std::vector<TracedStep> steps;  // in step order; none unless the program traces them
};

// The faults of one run: QM_XDW_FAULTS (empty: none) and QM_FILE_STEP_FAULT
// ("N:die", "N:fail"; empty: none).
struct Faults {
  std::string calls;
  std::string steps;
};

// Starts the run with those faults, steps traced for the files whose path
// begins with `binder` (none when empty), waits for it and collects its
// output, calls and steps (files in `scratch`). A start the system refuses is
// tried again; the last refusal is thrown as ::testsupport::StartFailure,
// never returned as the run's result.
RunResult RunCommand(const CommandRun& run, const Faults& faults, const std::string& scratch,
                     const std::string& binder = "");

struct SweepPlan {
  // Shares the clean run between the slices judged under this name in one
  // process (none when empty): every slice must plan the same over the same
  // files, those of SweepFolder(name).
  std::string name;
  std::string binder;
  std::function<void()> setUp;  // the starting state, made before every run
  CommandRun command;
  std::optional<CommandRun> restore;  // none: recovery by "restore" is not checked
  std::vector<int> successCodes = {0};
  std::string failCode = "-2147467259";
  // The state compared; by default the binder's bytes ("<missing>" when gone).
  // Commands that stamp times give a view without them.
  std::function<std::string(const std::string& binder)> state;
  std::string scratch;  // a folder for the output and trace files; the binder's folder when empty
  // The command runs with "--keep-backup" over an older "<binder>.dbuk" that
  // setUp writes: its bytes must come through every run unchanged.
  bool keptBackup = false;
  // The call positions swept (the export, its ordinal from 1); all when unset.
  std::function<bool(const std::string& function, int n)> positions;
  // Also every file step of the program on the binder and its side files
  // (the command must be KillableFolioset()).
  bool fileSteps = false;
};

// Every call that writes at each position, every other call (opening, closing,
// reading) at its first: a sweep short enough for slow targets.
bool WritesAndFirstReads(const std::string& function, int n);

// The fault of one run: the `call`-th call of `function` (counted per
// function, as QM_XDW_FAULTS counts), which the clean run made with
// `arguments`, doing `action`; or, for a file step, the `call`-th step of the
// run ("move" as `function`, the path as `arguments`).
struct InjectedFault {
  std::string function;
  std::string arguments;
  int call = 0;
  std::string action;  // "die", "die-midway" or the failure code; "die" or "fail" for a file step
  bool fileStep = false;

  bool Dies() const { return action == "die" || action == "die-midway"; }
  std::string Entry() const { return function + ":" + std::to_string(call) + ":" + action; }
  Faults AsFaults() const;
};

// What a run left wrong.
enum class Finding {
  CleanRunFailed,         // the run without faults did not end in success
  NoCalls,                // the run without faults made no DocuWorks call
  NoFileSteps,            // with plan.fileSteps, the run without faults traced no file step
  SuccessLeftOtherState,  // a successful run left the binder other than as after
  FailureNotPutBack,      // a failed run did not put the binder back
  FailureLeftMarker,      // a failed run left a marker that was not there before
  FailureLostBackup,      // a failed run did not keep the backup it started with
  DeathHalfWritten,       // a death left the binder neither as before nor as after
  MarkerToldNotWritten,   // the marker says the run never wrote, but the binder is not as before
  MarkerToldWritesDone,   // the marker says the writes were done, but the binder is not as after
  RerunMissedSuccess,     // the run again did not reach the state after success
  RerunLeftMarker,        // the run again left its marker
  RestoreMissedBefore,    // "restore" did not bring back the state before and its restore point
  RestoreLeftMarker,      // "restore" left the marker
  RecoveredBackupWrong,   // after the recovery the backup is not the one the state calls for
  LostStateBefore,        // the state before is in no side file any more
  LostRestorePoint,       // the backup the run started with is in no side file any more
  LostSetAside,           // what an earlier "restore" set aside is in no side file any more
  KeptBackupChanged,      // with plan.keptBackup, a run changed the older backup
  FailureChangedWhatItFound,  // a failed or refused run changed the binder, its restore point or the story
  FirstRunLived,          // the first run of a pair was not killed at the step it was to die at
};

struct SweepProblem {
  Finding finding;
  std::optional<InjectedFault> fault;  // none for the run without faults
  Outcome run;                         // the run that showed the problem
};

// A folder that lasts as long as the process, one for each name: where the
// files of a sweep judged in slices lie, the same for every slice.
const ::testsupport::TempFolder& SweepFolder(const std::string& name);

// Empty when nothing was lost at the points of `slice`. What the clean run
// itself shows (it failed, it traced nothing) every slice reports, once.
// Throws std::logic_error when a named plan differs from the one whose clean
// run is kept under its name.
std::vector<SweepProblem> SweepProblems(const SweepPlan& plan, SweepSlice slice = {});

// A problem as a sentence for a test's failure message: the fault, what went
// wrong, the exit code, then the run's output.
std::string Described(const SweepProblem& problem);
std::string Described(const std::vector<SweepProblem>& problems);

}  // namespace folioset::fixture
