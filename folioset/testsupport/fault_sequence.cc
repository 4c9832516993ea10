/*
 * Sweeps pairs of runs: for each chosen file step of a clean first run, it puts the starting files
 * back, kills the first run at that step, snapshots what it left, and judges a second command
 * started from there. A FromHere baseline is built from a clean "restore" and a clean second run,
 * and the snapshot is put back before every later attempt. Judge sorts each second run into
 * commit, failure or death, and Recover replays the recovery that the marker's story calls for
 * before checking binder, restore point and marker. Every finding collects in problems_, which
 * SequenceProblems returns.
 */
#include "folioset/testsupport/fault_sequence.h"

#include <algorithm>
#include <map>
#include <optional>

#include "folioset/core/exit_code.h"
#include "folioset/core/guard/binder_guard.h"
#include "folioset/core/guard/guarded_run.h"
#include "folioset/core/guard/side_files.h"
#include "platform/filesystem.h"
#include "platform/path.h"

namespace folioset::fixture {
namespace {

constexpr int kDied = 99;  // the stand-in's exit code for an injected death
const std::string kMissing = "<missing>";

// Every file of the binder's, as it is at one moment.
class Snapshot {
 public:
  // An absent file is stored as nullopt, so PutBack can tell a file to delete from one with empty
  // contents.
  explicit Snapshot(const SideFiles& files) {
    for (const std::string& path : Paths(files))
      bytes_[path] = platform::FileExists(path) ? std::optional(platform::ReadAllBytes(path)) : std::nullopt;
  }
  // Each path is deleted first, so a file absent at snapshot time is absent again afterwards; only
  // files that existed get their bytes written back. Paths outside Paths() are not touched.
  void PutBack() const {
    for (const auto& [path, bytes] : bytes_) {
      platform::DeleteFile(path);
      if (bytes) platform::WriteAllBytes(path, *bytes);
    }
  }
  // The binder is appended to its side files so one snapshot covers all of them.
  static std::vector<std::string> Paths(const SideFiles& files) {
    std::vector<std::string> paths = files.All();
    paths.push_back(files.Binder);
    return paths;
  }

 private:
  std::map<std::string, std::optional<std::string>> bytes_;
};

// What the second run and "restore" reach from where the first run left
// things, when nothing fails; and what stood there.
struct FromHere {
  std::string binder, point;  // the binder and the restore point "status" names
  RunProgress story = RunProgress::NotWritten;
  bool marker = false;
  std::string after, afterPoint;      // a clean second run's
  std::string restored, restoredPoint;  // a clean "restore"'s
};

class Sequence {
 public:
  explicit Sequence(const SequencePlan& plan)
      : plan_(plan),
        state_(plan.state ? plan.state : BytesOrMissing),
        scratch_(plan.scratch.empty() ? platform::ParentOf(plan.binder) : plan.scratch),
        files_(plan.binder) {}

  // Side files are cleared but the binder is kept, then setUp builds the start. A clean first run
  // that does not commit, or that traces no file step, ends the sweep with a single
  // CleanRunFailed. Otherwise each chosen step i in 1..steps gets its own killed first run from
  // the same start.
  std::vector<SweepProblem> Problems() {
    for (const std::string& path : Snapshot::Paths(files_))
      if (path != files_.Binder) platform::DeleteFile(path);
    plan_.setUp();
    const Snapshot start(files_);
    RunResult clean = Run(plan_.first, {});
    if (!ExitCode::Commits(clean.code) || clean.steps.empty()) {
      problems_.push_back({Finding::CleanRunFailed, std::nullopt, clean});
      return problems_;
    }
    const int steps = int(clean.steps.size());
    for (int i = 1; i <= steps; ++i) {
      if (plan_.firstSteps && !plan_.firstSteps(i, steps)) continue;
      start.PutBack();
      // The calls part is empty and the steps part is, for step 3, "3:die", so only the file step
      // is faulted.
      RunResult killed = Run(plan_.first, {"", std::to_string(i) + ":die"});
      const std::string killedAt = "first run killed at step " + std::to_string(i) + " (" +
                                   clean.steps[size_t(i - 1)].step + " " +
                                   platform::FileNameOf(clean.steps[size_t(i - 1)].path) + ")";
      // This prefix opens every later finding's description, naming where the first run died.
      first_ = killedAt + ", then ";
      // A first run that lived on would leave the second nothing to meet.
      if (killed.code != kDied) {
        Problem(Finding::FirstRunLived, killed, {"first", killedAt, i, "die", /*fileStep=*/true});
        continue;
      }
      SecondRunsFrom(Snapshot(files_));
    }
    return problems_;
  }

 private:
  // All runs share one scratch folder for output and traces, and pass the binder as the file-step
  // prefix.
  RunResult Run(const CommandRun& run, const Faults& faults) const {
    return RunCommand(run, faults, scratch_, plan_.binder);
  }
  std::string Binder() const { return state_(files_.Binder); }
  std::string Point() const { return state_(GuardView(files_.Binder).RestorePoint()); }
  bool HasMarker() const { return platform::FileExists(files_.Marker); }
  RunProgress Story() const { return GuardView(files_.Binder).Progress(); }
  // When the second command is "restore" itself, "restore" cannot serve as its recovery.
  bool SecondRestores() const { return !plan_.second.arguments.empty() && plan_.second.arguments[0] == "restore"; }
  bool InSomeSideFile(const std::string& wanted) const {
    for (const std::string& side : Snapshot::Paths(files_))
      if (state_(side) == wanted) return true;
    return false;
  }
  void Problem(Finding finding, const Outcome& run, const InjectedFault& fault) {
    problems_.push_back({finding, fault, run});
  }

  // Order matters: the restore baseline is taken from the left files first, then they are put back
  // before the clean second run and again before each judged run, so every run meets exactly what
  // the killed first run left.
  void SecondRunsFrom(const Snapshot& left) {
    FromHere here;
    here.binder = Binder();
    here.point = Point();
    here.marker = HasMarker();
    here.story = Story();
    RunResult restore = Run(plan_.restore, {});
    here.restored = Binder();
    here.restoredPoint = Point();
    // "status" and "restore" agree on what the restore point is.
    if (restore.code == 0 && here.point != kMissing && here.restored != here.point)
      Problem(Finding::RestoreMissedBefore, restore, {"restore", first_ + "a clean restore", 0, "none"});
    left.PutBack();
    RunResult clean = Run(plan_.second, {});
    // Any exit code not listed in secondCodes is a finding, but the sweep still goes on to judge
    // the killed runs.
    if (std::find(plan_.secondCodes.begin(), plan_.secondCodes.end(), clean.code) == plan_.secondCodes.end())
      Problem(Finding::CleanRunFailed, clean, {"second", first_ + "a clean second run", 0, "none"});
    here.after = Binder();
    here.afterPoint = Point();
    if (!plan_.killSecond) {
      left.PutBack();
      Judge(here, {"second", first_ + "the second run whole", 0, "none"});
      return;
    }
    // Steps are counted from the clean second run's trace; with 5 steps and EveryNthStep(2) only
    // steps 1, 3 and 5 are killed.
    const int steps = int(clean.steps.size());
    for (int j = 1; j <= steps; ++j) {
      if (plan_.secondSteps && !plan_.secondSteps(j, steps)) continue;
      left.PutBack();
      const TracedStep& step = clean.steps[size_t(j - 1)];
      Judge(here, {step.step, first_ + "second run killed at step " + std::to_string(j) + " (" +
                                  platform::FileNameOf(step.path) + ")",
                   j, "die", /*fileStep=*/true});
    }
  }

  // A run that commits and leaves no marker must match here.after. One that fails without dying
  // must leave what it found, and unless it is "restore" itself, a following "restore" must reach
  // here.restored. Deaths, commits that left a marker, and failures of "restore" itself go on to
  // Recover.
  void Judge(const FromHere& here, const InjectedFault& fault) {
    RunResult run = Run(plan_.second, fault.fileStep ? fault.AsFaults() : Faults{});
    const bool died = run.code == kDied;
    if (!died && ExitCode::Commits(run.code) && !HasMarker()) {
      if (Binder() != here.after || Point() != here.afterPoint) Problem(Finding::SuccessLeftOtherState, run, fault);
      return;
    }
    if (!died && !ExitCode::Commits(run.code) &&
        (Binder() != here.binder || Point() != here.point || HasMarker() != here.marker ||
         (here.marker && Story() != here.story)))
      Problem(Finding::FailureChangedWhatItFound, run, fault);
    if (!died && !ExitCode::Commits(run.code) && !SecondRestores()) {
      // What it left is what it found: "restore" from here does what it did there.
      RunResult restore = Run(plan_.restore, {});
      if (restore.code != 0 || Binder() != here.restored) Problem(Finding::RestoreMissedBefore, restore, fault);
      if (Point() != here.restoredPoint) Problem(Finding::RecoveredBackupWrong, restore, fault);
      if (HasMarker()) Problem(Finding::RestoreLeftMarker, restore, fault);
      return;
    }
    Recover(here, fault, run);
  }

  // As "status" advises, then where things must stand.
  void Recover(const FromHere& here, const InjectedFault& fault, const Outcome& run) {
    // Without a marker the story is taken as NotWritten, whatever the binder holds.
    const RunProgress story = HasMarker() ? Story() : RunProgress::NotWritten;
    // A second run that died before its own record leaves the first one's story.
    const bool toldOfTheFirst = Binder() == here.binder && story == here.story;
    if (HasMarker() && story == RunProgress::NotWritten && Binder() != here.binder)
      Problem(Finding::MarkerToldNotWritten, run, fault);
    if (HasMarker() && story == RunProgress::WritesDone && Binder() != here.after && !toldOfTheFirst)
      Problem(Finding::MarkerToldWritesDone, run, fault);
    // True only when the binder moved from what the second run found to what a clean second run
    // reaches.
    const bool secondTookEffect = Binder() == here.after && Binder() != here.binder;
    std::string wanted, wantedPoint;
    if (story == RunProgress::Writing && !SecondRestores()) {
      RunResult again = Run(plan_.restore, {});
      // If the first run's own story was Writing, "restore" goes back to what a clean restore from
      // the left files reached; otherwise it goes back to the binder the second run found.
      wanted = here.story == RunProgress::Writing ? here.restored : here.binder;
      // "restore" leaves the backup as the second run left it: its own copy
      // of the binder it found, unless it kept the older backup or took over
      // the first run's changes.
      const bool keeps = here.point != kMissing && Program::KeepBackup(plan_.second.arguments);
      wantedPoint = here.story == RunProgress::Writing ? here.restoredPoint : keeps ? here.point : here.binder;
      if (again.code != 0 || Binder() != wanted) Problem(Finding::RestoreMissedBefore, again, fault);
      if (HasMarker()) Problem(Finding::RestoreLeftMarker, again, fault);
      if (Point() != wantedPoint) Problem(Finding::RecoveredBackupWrong, again, fault);
    } else if (story == RunProgress::WritesDone) {
      if (Point() != (Binder() == here.after ? here.afterPoint : here.point))
        Problem(Finding::RecoveredBackupWrong, run, fault);
    } else if (!secondTookEffect) {
      // With no marker and a changed binder nothing tells the user how to recover, so the later
      // checks are skipped.
      if (!HasMarker() && Binder() != here.binder) {
        Problem(Finding::DeathHalfWritten, run, fault);
        return;
      }
      // A rerun that commits must reach here.after; one that fails must leave the binder and
      // restore point as found.
      RunResult again = Run(plan_.second, {});
      const bool commits = ExitCode::Commits(again.code);
      if (Binder() != (commits ? here.after : here.binder)) Problem(Finding::RerunMissedSuccess, again, fault);
      if (Point() != (commits ? here.afterPoint : here.point)) Problem(Finding::RecoveredBackupWrong, again, fault);
      if (commits && HasMarker()) Problem(Finding::RerunLeftMarker, again, fault);
    }
    // The restore point the second run found is gone only where a command
    // that took effect put another in its place.
    const bool replaced = Binder() == here.after && here.afterPoint != here.point;
    if (here.point != kMissing && !replaced && !InSomeSideFile(here.point)) Problem(Finding::LostRestorePoint, run, fault);
  }

  // Held by reference: the SequencePlan must outlive the Sequence, which SequenceProblems ensures
  // by using a temporary.
  const SequencePlan& plan_;
  std::function<std::string(const std::string&)> state_;
  std::string scratch_;
  SideFiles files_;
  std::string first_;
  std::vector<SweepProblem> problems_;
};

}  // namespace

std::function<bool(int step, int steps)> EveryNthStep(int every) {
  // Step 1, every `every`-th step after it, and the last: with every=3, 7 steps give 1, 4, 7 and 8
  // steps give 1, 4, 7, 8.
  return [every](int step, int steps) { return (step - 1) % every == 0 || step == steps; };
}

// The Sequence and its collected problems live only for this call.
std::vector<SweepProblem> SequenceProblems(const SequencePlan& plan) { return Sequence(plan).Problems(); }

}  // namespace folioset::fixture
