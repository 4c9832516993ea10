#pragma once
// The fault sweep: runs a writing command as a child process with the
// DocuWorks stand-in killing it or failing it at each DocuWorks call it makes,
// and checks after each run that nothing was lost.
//
// Use from a command's test (link qm_folioset_testsupport):
//
//   testsupport::TempFolder folder;
//   testsupport::SweepSpec spec;
//   spec.binder = folder / "book.xbd";
//   spec.setUp = [&] { /* write the binder (and any side files) as the run starts from */ };
//   spec.command = {FoliosetPath(), {"rename", spec.binder, "1", "新しい名前"}};
//   spec.restore = testsupport::CommandRun{FoliosetPath(), {"restore", spec.binder}};
//   std::vector<std::string> problems = testsupport::SweepFaults(spec);
//   EXPECT_TRUE(problems.empty()) << testsupport::Joined(problems);
//
// First a clean run lists the calls (QM_XDW_TRACE) and gives the state after
// success. Then for every call position, from a fresh setUp, one run with the
// call dying ("die"; "die-midway" too for XDW_SaveDocument) and one with it
// failing (spec.failCode). After each run the binder must be as before the
// command or as after a successful run (so a command saves the binder once);
// a run that failed without dying must have put the binder back and left no
// marker that was not there before, and one that ended with success must have
// reached the state after. Then recovery: a binder as before is run again and
// must reach the state after success (a stale marker and all), and any other
// state is put back by "restore" to the state before (to the kept backup's
// with spec.keptBackup).
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace folioset::testsupport {

// One start of a program: no shell, the test's environment plus `environment`.
struct CommandRun {
  std::string program;
  std::vector<std::string> arguments;
  std::vector<std::pair<std::string, std::string>> environment;
};

struct RunResult {
  int exitCode = -1;
  std::string output;              // the child's standard output
  std::vector<std::string> calls;  // DocuWorks exports in call order
};

// Starts the run with QM_XDW_FAULTS set to `faults` (empty: none), waits for
// it and collects its output and its calls (files in `scratch`).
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

// What was found wrong, one line each; empty when nothing was lost.
std::vector<std::string> SweepFaults(const SweepSpec& spec);

std::string Joined(const std::vector<std::string>& lines);

}  // namespace folioset::testsupport
