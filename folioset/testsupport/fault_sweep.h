#pragma once
// The fault sweep: runs a writing command as a child process with the
// DocuWorks stand-in killing it or failing it at each DocuWorks call it makes,
// and checks after each run that nothing was lost.
//
// Use from a command's test (link qm_folioset_testsupport):
//
//   testsupport::TempFolder folder;
//   fixture::SweepSpec spec;
//   spec.binder = folder / "book.xbd";
//   spec.setUp = [&] { /* write the binder (and any side files) as the run starts from */ };
//   spec.command = {FoliosetPath(), {"rename", spec.binder, "1", "新しい名前"}};
//   spec.restore = fixture::CommandRun{FoliosetPath(), {"restore", spec.binder}};
//   std::vector<fixture::SweepProblem> problems = fixture::SweepProblems(spec);
//   EXPECT_TRUE(problems.empty()) << fixture::Described(problems);
//
// First a clean run lists the calls (QM_XDW_TRACE) and gives the state after
// success. Then for every call position, from a fresh setUp, one run with the
// call dying ("die"; "die-midway" too for XDW_SaveDocument) and one with it
// failing (spec.failCode). Every run starts with an older backup beside the
// binder when setUp leaves no backup and no marker. After each run the binder
// must be as before the command or as after a successful run (so a command
// saves the binder once); a run that failed without dying must have put the
// binder back, kept the backup and left no marker that was not there before;
// a death must keep the state before in the binder, its backup or ".dbuk-old",
// and a marker it leaves must tell the truth (never written: binder and
// backup as at the start; writes done: the binder as after). Then recovery:
// a binder as before is run again and must reach the state after success (a
// stale marker and all), and any other state is put back by "restore" to what
// the backup holds, which must be the state before or the backup the run
// started with. A run that ended with success must have reached the state
// after; with spec.keptBackup the older backup must come through every run
// byte for byte.
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "folioset/testsupport/command_run.h"

namespace folioset::fixture {

// One start of a program: no shell, the test's environment plus `environment`.
struct CommandRun {
  std::string program;
  std::vector<std::string> arguments;
  std::vector<std::pair<std::string, std::string>> environment = {};
};

// One DocuWorks call as the stand-in's trace gives it.
struct TracedCall {
  std::string function;
  std::string arguments;  // as QM_XDW_FAULTS aims at them: "3,KORVEX_SRC"
};

// The child's exit code and standard output, and its calls.
struct RunResult : Outcome {
  std::vector<TracedCall> calls;  // in call order
};

// Starts the run with QM_XDW_FAULTS set to `faults` (empty: none), waits for
// it and collects its output and its calls (files in `scratch`). A start the
// system refuses is tried again; the last refusal is thrown as
// ::testsupport::StartFailure, never returned as the run's result.
RunResult RunCommand(const CommandRun& run, const std::string& faults, const std::string& scratch);

struct SweepSpec {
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
};

// Every call that writes at each position, every other call (opening, closing,
// reading) at its first: a sweep short enough for slow targets.
bool WritesAndFirstReads(const std::string& function, int n);

// The fault of one run: the `call`-th call of `function` (counted per
// function, as QM_XDW_FAULTS counts), which the clean run made with
// `arguments`, doing `action`.
struct InjectedFault {
  std::string function;
  std::string arguments;
  int call = 0;
  std::string action;  // "die", "die-midway" or the failure code

  bool Dies() const { return action == "die" || action == "die-midway"; }
  std::string Entry() const { return function + ":" + std::to_string(call) + ":" + action; }
};

// What a run left wrong.
enum class Finding {
  CleanRunFailed,         // the run without faults did not end in success
  NoCalls,                // the run without faults made no DocuWorks call
  SuccessLeftOtherState,  // a successful run left the binder other than as after
  SuccessLeftMarker,      // a successful run left its marker
  FailureNotPutBack,      // a failed run did not put the binder back
  FailureLeftMarker,      // a failed run left a marker that was not there before
  DeathHalfWritten,       // a death left the binder neither as before nor as after
  RerunMissedSuccess,     // the run after a death did not reach the state after success
  RerunLeftMarker,        // the run after a death left its marker
  RestoreMissedBefore,    // "restore" after a death did not bring back its restore point
  RestoreLeftMarker,      // "restore" after a death left the marker
  FailureLostBackup,      // a failed run did not keep the backup it started with
  DeathLostStateBefore,   // a death kept the state before in none of binder, .dbuk, .dbuk-old
  MarkerToldNotWritten,   // the marker says the run never wrote, but binder or backup changed
  MarkerToldWritesDone,   // the marker says the writes were done, but the binder is not as after
  BackupHoldsNeither,     // .dbuk holds neither the state before nor the backup at the start
  KeptBackupChanged,      // with spec.keptBackup, a run changed the older backup
};

struct SweepProblem {
  Finding finding;
  std::optional<InjectedFault> fault;  // none for the run without faults
  Outcome run;                         // the run that showed the problem
};

// Empty when nothing was lost.
std::vector<SweepProblem> SweepProblems(const SweepSpec& spec);

// A problem as a sentence for a test's failure message: the fault, what went
// wrong, the exit code, then the run's output.
std::string Described(const SweepProblem& problem);
std::string Described(const std::vector<SweepProblem>& problems);

}  // namespace folioset::fixture
