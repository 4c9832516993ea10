#include "folioset/testsupport/fault_sweep.h"

#include <algorithm>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>

#include "folioset/core/exit_code.h"
#include "folioset/core/guard/binder_guard.h"
#include "folioset/core/guard/guarded_run.h"
#include "folioset/core/guard/left_run.h"
#include "folioset/core/guard/marker_file.h"
#include "folioset/core/guard/side_files.h"
#include "testsupport/build_paths.h"
#include "platform/filesystem.h"
#include "platform/path.h"
#include "platform/process.h"
#include "platform/system.h"
#include "standins/xdwapi/format/file_io.h"
#include "testsupport/helper_process.h"

namespace folioset::fixture {
namespace {

constexpr int kDied = 99;  // the stand-in's exit code for an injected death

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    if (end > start) lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// "function(arguments)" lines; a line without arguments names the function alone.
std::vector<TracedCall> Calls(const std::string& trace) {
  std::vector<TracedCall> calls;
  for (const std::string& line : Lines(trace)) {
    std::size_t open = line.find('(');
    if (open == std::string::npos || line.back() != ')') {
      calls.push_back({line, ""});
    } else {
      calls.push_back({line.substr(0, open), line.substr(open + 1, line.size() - open - 2)});
    }
  }
  return calls;
}

// "<step> <path>" lines.
std::vector<TracedStep> Steps(const std::string& trace) {
  std::vector<TracedStep> steps;
  for (const std::string& line : Lines(trace)) {
    std::size_t space = line.find(' ');
    if (space != std::string::npos) steps.push_back({line.substr(0, space), line.substr(space + 1)});
  }
  return steps;
}

// Sets variables for the children started while it lives.
class Environment {
 public:
  void Set(const std::string& name, const std::string& value) {
    if (!saved_.count(name)) saved_[name] = platform::GetEnv(name).value_or("");
    platform::SetEnv(name, value);
  }
  ~Environment() {
    for (const auto& [name, value] : saved_) platform::SetEnv(name, value);
  }

 private:
  std::map<std::string, std::string> saved_;
};

// The backup of a command before the one swept: the binder with one more
// attribute, so that a run that loses the user's restore point shows.
void PutOlderBackup(const std::string& binder, const std::string& backup) {
  if (!platform::FileExists(binder)) return;
  std::optional<xdwformat::Content> content = xdwformat::ReadFile(binder);
  if (!content || content->kind != xdwformat::Kind::Binder) return;
  content->binder.userAttributes.push_back({"QM_SWEEP_OLDER", "an earlier command's backup"});
  xdwformat::WriteFile(backup, *content);
}

bool IsSuccess(const SweepPlan& plan, int code) {
  for (int c : plan.successCodes)
    if (c == code) return true;
  return false;
}

const char* Sentence(Finding finding) {
  switch (finding) {
    case Finding::CleanRunFailed: return "the run without faults did not succeed";
    case Finding::NoCalls: return "the run made no DocuWorks call: nothing to sweep";
    case Finding::NoFileSteps: return "the run traced no file step: is it the killable program?";
    case Finding::SuccessLeftOtherState: return "a run with a fault ended with success short of the state after";
    case Finding::FailureNotPutBack: return "a failed run did not put the binder back";
    case Finding::FailureLeftMarker: return "a failed run left a marker";
    case Finding::FailureLostBackup: return "a failed run did not keep the backup";
    case Finding::DeathHalfWritten: return "a death left the binder half-written with no marker to tell";
    case Finding::MarkerToldNotWritten: return "the marker says the run never wrote, but the binder is not as before";
    case Finding::MarkerToldWritesDone: return "the marker says the writes were done, but the binder is not as after";
    case Finding::RerunMissedSuccess: return "the command run again did not reach the state after success";
    case Finding::RerunLeftMarker: return "the command run again left its marker, or changed the one it failed over";
    case Finding::RestoreMissedBefore: return "\"restore\" did not bring back the state before";
    case Finding::RestoreLeftMarker: return "\"restore\" left the marker";
    case Finding::RecoveredBackupWrong: return "after the recovery the backup is not the one the binder's state calls for";
    case Finding::LostStateBefore: return "the state before the run is in no side file";
    case Finding::LostRestorePoint: return "the backup the run started with is in no side file";
    case Finding::LostSetAside: return "what an earlier \"restore\" set aside is in no side file";
    case Finding::KeptBackupChanged: return "the run changed the kept backup";
    case Finding::FailureChangedWhatItFound:
      return "a failed or refused run did not leave the binder, its restore point and its story as it found them";
    case Finding::FirstRunLived: return "the first run was not killed at its step";
  }
  return "?";
}

}  // namespace

std::string BytesOrMissing(const std::string& path) {
  return platform::FileExists(path) ? platform::ReadAllBytes(path) : std::string("<missing>");
}

std::string KillableFolioset() {
  return ::testsupport::ExecutablePath(::testsupport::TestsFolder(), "killable_folioset");
}

Faults InjectedFault::AsFaults() const {
  if (fileStep) return {"", std::to_string(call) + ":" + action};
  return {Entry(), ""};
}

RunResult RunCommand(const CommandRun& run, const Faults& faults, const std::string& scratch,
                     const std::string& binder) {
  std::string out = platform::CombinePath(scratch, "sweep-output.txt");
  std::string trace = platform::CombinePath(scratch, "sweep-calls.txt");
  std::string steps = platform::CombinePath(scratch, "sweep-steps.txt");
  platform::DeleteFile(trace);
  platform::DeleteFile(steps);
  RunResult result;
  {
    Environment env;
    for (const auto& [name, value] : run.environment) env.Set(name, value);
    env.Set("QM_XDW_FAULTS", faults.calls);
    env.Set("QM_XDW_TRACE", trace);
    env.Set("QM_FILE_STEP_PREFIX", binder);
    env.Set("QM_FILE_STEP_TRACE", binder.empty() ? "" : steps);
    env.Set("QM_FILE_STEP_FAULT", faults.steps);
    platform::ProcessOptions options;
    options.program = run.program;
    options.arguments = run.arguments;
    options.stdoutFile = out;
    ::testsupport::HelperProcess child(options);
    result.code = child->WaitForExit();
  }
  result.out = BytesOrMissing(out);
  if (platform::FileExists(trace)) result.calls = Calls(platform::ReadAllBytes(trace));
  if (platform::FileExists(steps)) result.steps = Steps(platform::ReadAllBytes(steps));
  return result;
}

namespace {

// What the run without faults showed, kept for every slice of its sweep.
struct CleanRun {
  // The plan it was made for, as far as it can be compared.
  std::string binder;
  CommandRun command;
  bool fileSteps = false, keptBackup = false;
  std::string keptBytes;  // the backup's bytes before it ran
  std::string after, backup;  // the binder and its backup after it
  std::vector<SweepProblem> problems;  // what it showed of itself
  bool failed = false;
  std::vector<InjectedFault> faults;  // every point of the sweep, in order
};

// One sweep: the plan, what every run starts from and what the clean run left.
class Sweep {
 public:
  explicit Sweep(const SweepPlan& plan)
      : plan_(plan),
        state_(plan.state ? plan.state : BytesOrMissing),
        scratch_(plan.scratch.empty() ? platform::ParentOf(plan.binder) : plan.scratch),
        files_(plan.binder),
        keeps_(plan.keptBackup || Program::KeepBackup(plan.command.arguments)) {}

  CleanRun Clean() {
    SetUp();
    CleanRun made;
    made.binder = plan_.binder;
    made.command = plan_.command;
    made.fileSteps = plan_.fileSteps;
    made.keptBackup = plan_.keptBackup;
    made.keptBytes = BytesOrMissing(files_.Backup);
    const std::string binderAtStart = state_(plan_.binder), markerAtStart = BytesOrMissing(files_.Marker);
    RunResult clean = Run({});
    // Under Wine a started program now and then never gets to run under
    // load. Only such a run, one that left no trace of its own, is tried
    // again from the same start, and each attempt is shown; any other failure
    // counts.
    auto leftNoTrace = [&](const RunResult& run) {
      return (run.out.empty() || run.out == "<missing>") && run.calls.empty() && run.steps.empty() &&
             state_(plan_.binder) == binderAtStart && BytesOrMissing(files_.Marker) == markerAtStart;
    };
    for (int again = 0; again < 2 && !IsSuccess(plan_, clean.code) && leftNoTrace(clean); ++again) {
      std::cerr << "the run without faults of " << platform::FileNameOf(plan_.command.program)
                << " left no trace of its own (exit " << clean.code << ", output \"" << clean.out
                << "\"): tried again\n";
      SetUp();
      clean = Run({});
    }
    made.after = state_(plan_.binder);
    made.backup = state_(files_.Backup);
    if (!IsSuccess(plan_, clean.code)) {
      made.problems.push_back({Finding::CleanRunFailed, std::nullopt, clean});
      made.failed = true;
      return made;
    }
    if (clean.calls.empty()) made.problems.push_back({Finding::NoCalls, std::nullopt, clean});
    if (plan_.fileSteps && clean.steps.empty()) made.problems.push_back({Finding::NoFileSteps, std::nullopt, clean});
    if (plan_.keptBackup && BytesOrMissing(files_.Backup) != made.keptBytes)
      made.problems.push_back({Finding::KeptBackupChanged, std::nullopt, clean});
    made.faults = FaultsOf(clean);
    return made;
  }

  // The clean run's own problems, then those of the points in `slice`.
  std::vector<SweepProblem> Problems(const CleanRun& clean, SweepSlice slice) {
    problems_ = clean.problems;
    if (clean.failed) return problems_;
    keptBackupOk_ = [this, keptBytes = clean.keptBytes] {
      return !plan_.keptBackup || BytesOrMissing(files_.Backup) == keptBytes;
    };
    after_ = clean.after;
    cleanBackup_ = clean.backup;
    const std::size_t points = clean.faults.size();
    const std::size_t first = points * slice.index / slice.count, end = points * (slice.index + 1) / slice.count;
    for (std::size_t i = first; i < end; ++i) Judge(clean.faults[i]);
    return problems_;
  }

 private:
  enum class Recovery { Nothing, Rerun, Restore };

  std::vector<InjectedFault> FaultsOf(const RunResult& clean) const {
    std::vector<InjectedFault> faults;
    std::map<std::string, int> seen;
    for (const TracedCall& call : clean.calls) {
      int n = ++seen[call.function];
      if (plan_.positions && !plan_.positions(call.function, n)) continue;
      std::vector<std::string> actions = {"die", plan_.failCode};
      if (call.function == "XDW_SaveDocument") actions.push_back("die-midway");
      for (const std::string& action : actions) faults.push_back({call.function, call.arguments, n, action});
    }
    if (!plan_.fileSteps) return faults;
    for (std::size_t i = 0; i < clean.steps.size(); ++i) {
      for (const char* action : {"die", "fail"})
        faults.push_back({clean.steps[i].step, clean.steps[i].path, int(i + 1), action, /*fileStep=*/true});
    }
    return faults;
  }

  // Every side file goes first, so that each run starts from what setUp makes.
  void SetUp() {
    for (const std::string& side : files_.All()) platform::DeleteFile(side);
    plan_.setUp();
    if (!platform::Exists(files_.Backup) && !platform::Exists(files_.Marker))
      PutOlderBackup(plan_.binder, files_.Backup);
  }
  void TakeStart() {
    before_ = state_(plan_.binder);
    backupAtStart_ = state_(files_.Backup);
    backupBytesAtStart_ = BytesOrMissing(files_.Backup);
    setAsideAtStart_ = state_(files_.SetAside);
    markerAtStart_ = BytesOrMissing(files_.Marker);
    startStory_ = GuardView(plan_.binder).Progress();
  }
  RunResult Run(const Faults& faults) const { return RunCommand(plan_.command, faults, scratch_, plan_.binder); }
  bool RestoresItself() const {
    return !plan_.command.arguments.empty() && plan_.command.arguments[0] == "restore";
  }
  bool MarkerLeftBy() const {
    return platform::FileExists(files_.Marker) && BytesOrMissing(files_.Marker) != markerAtStart_;
  }
  // Where a state may still be found once the dust has settled.
  bool InSomeSideFile(const std::string& wanted) const {
    for (const std::string& side :
         {files_.Binder, files_.Backup, files_.Older, files_.Undo, files_.Found, files_.SetAside, files_.SetAsideNext})
      if (state_(side) == wanted) return true;
    return false;
  }

  void Judge(const InjectedFault& fault) {
    auto problem = [&](Finding finding, const Outcome& run) { problems_.push_back({finding, fault, run}); };
    SetUp();
    TakeStart();
    RunResult run = Run(fault.AsFaults());
    const std::string now = state_(plan_.binder);
    if (!keptBackupOk_()) problem(Finding::KeptBackupChanged, run);
    // A run that ends as the clean one did but leaves a marker failed inside
    // (a rollback that could not finish, a marker it could not delete): its
    // marker is judged as a death's.
    if (IsSuccess(plan_, run.code) && !MarkerLeftBy()) {
      if (now != after_) problem(Finding::SuccessLeftOtherState, run);
      return;
    }
    const bool died = run.code == kDied;
    if (!died && !IsSuccess(plan_, run.code) && !MarkerLeftBy()) {
      if (now != before_) problem(Finding::FailureNotPutBack, run);
      if (BytesOrMissing(files_.Backup) != backupBytesAtStart_) problem(Finding::FailureLostBackup, run);
      if (markerAtStart_ == "<missing>" && platform::FileExists(files_.Marker)) problem(Finding::FailureLeftMarker, run);
      return;
    }
    // What "status" would tell, and the recovery it advises.
    Recovery recovery = Recovery::Rerun;
    if (platform::FileExists(files_.Marker)) {
      RunProgress story = GuardView(plan_.binder).Progress();
      if (story == RunProgress::NotWritten && now != before_) problem(Finding::MarkerToldNotWritten, run);
      if (story == RunProgress::WritesDone && now != after_) problem(Finding::MarkerToldWritesDone, run);
      // For "restore" itself that is the command again.
      if (story == RunProgress::Writing && !RestoresItself()) recovery = Recovery::Restore;
      if (story == RunProgress::WritesDone) recovery = Recovery::Nothing;
    } else if (now == after_) {
      recovery = Recovery::Nothing;
    } else if (now != before_) {
      problem(Finding::DeathHalfWritten, run);
      return;
    }
    bool restored = false;
    switch (recovery) {
      case Recovery::Nothing:
        // The backup is the binder before the command from its backup step on.
        if (state_(files_.Backup) != cleanBackup_) problem(Finding::RecoveredBackupWrong, run);
        break;
      case Recovery::Rerun: {
        const std::string markerFound = BytesOrMissing(files_.Marker);
        RunResult again = Run({});
        if (!IsSuccess(plan_, again.code) || state_(plan_.binder) != after_) problem(Finding::RerunMissedSuccess, again);
        // A command that commits deals with what it found; one that fails
        // leaves the marker as it found it.
        if (ExitCode::Commits(again.code) ? platform::FileExists(files_.Marker) : BytesOrMissing(files_.Marker) != markerFound)
          problem(Finding::RerunLeftMarker, again);
        if (state_(files_.Backup) != cleanBackup_) problem(Finding::RecoveredBackupWrong, again);
        if (!keptBackupOk_()) problem(Finding::KeptBackupChanged, again);
        restored = RestoresItself();
        break;
      }
      case Recovery::Restore: {
        if (!plan_.restore) return;
        RunResult again = RunCommand(*plan_.restore, {}, scratch_, plan_.binder);
        // The state before the run that died, also where it kept an older backup.
        if (again.code != 0 || state_(plan_.binder) != before_)
          problem(Finding::RestoreMissedBefore, again);
        if (platform::FileExists(files_.Marker)) problem(Finding::RestoreLeftMarker, again);
        // "restore" leaves the backup as the run that died left it: the
        // binder before that run, unless it kept an older backup or took over
        // a run that had died before it.
        const bool keptOlder = (keeps_ || markerAtStart_ != "<missing>") && backupAtStart_ != "<missing>";
        if (state_(files_.Backup) != (keptOlder ? backupAtStart_ : before_))
          problem(Finding::RecoveredBackupWrong, again);
        if (!keptBackupOk_()) problem(Finding::KeptBackupChanged, again);
        restored = true;
        break;
      }
    }
    // Nothing lost but what a command that took effect may rotate away.
    const bool committed = state_(plan_.binder) == after_;
    // A "restore" over a binder that a dead run left half-written keeps what
    // an earlier "restore" set aside in place of that binder.
    const bool halfWrittenDropped = RestoresItself() && startStory_ == RunProgress::Writing &&
                                    setAsideAtStart_ != "<missing>";
    if (!(committed && (keeps_ || halfWrittenDropped)) && !InSomeSideFile(before_))
      problem(Finding::LostStateBefore, run);
    if (backupAtStart_ != "<missing>" && !(committed && !keeps_) && !InSomeSideFile(backupAtStart_))
      problem(Finding::LostRestorePoint, run);
    if (setAsideAtStart_ != "<missing>" && !restored && !(committed && RestoresItself()) &&
        !InSomeSideFile(setAsideAtStart_))
      problem(Finding::LostSetAside, run);
  }

  const SweepPlan& plan_;
  std::function<std::string(const std::string&)> state_;
  std::string scratch_;
  SideFiles files_;
  const bool keeps_;  // the command keeps an older backup as the restore point
  std::function<bool()> keptBackupOk_;
  std::string before_, after_, cleanBackup_, backupAtStart_, backupBytesAtStart_, setAsideAtStart_, markerAtStart_;
  RunProgress startStory_ = RunProgress::NotWritten;
  std::vector<SweepProblem> problems_;
};

}  // namespace

const ::testsupport::TempFolder& SweepFolder(const std::string& name) {
  static std::map<std::string, std::unique_ptr<::testsupport::TempFolder>> folders;
  std::unique_ptr<::testsupport::TempFolder>& folder = folders[name];
  if (!folder) folder = std::make_unique<::testsupport::TempFolder>();
  return *folder;
}

std::vector<SweepProblem> SweepProblems(const SweepPlan& plan, SweepSlice slice) {
  Sweep sweep(plan);
  if (plan.name.empty()) return sweep.Problems(sweep.Clean(), slice);
  static std::map<std::string, CleanRun> kept;
  auto found = kept.find(plan.name);
  if (found == kept.end()) found = kept.emplace(plan.name, sweep.Clean()).first;
  const CleanRun& clean = found->second;
  if (clean.binder != plan.binder || clean.command != plan.command || clean.fileSteps != plan.fileSteps ||
      clean.keptBackup != plan.keptBackup)
    throw std::logic_error("the sweep \"" + plan.name + "\" was planned again otherwise");
  return sweep.Problems(clean, slice);
}

bool WritesAndFirstReads(const std::string& function, int n) {
  for (const char* reading : {"XDW_Get", "XDW_Open", "XDW_Close"})
    if (function.rfind(reading, 0) == 0) return n == 1;
  return true;
}

std::string Described(const SweepProblem& problem) {
  std::string text;
  if (problem.fault) {
    text = problem.fault->fileStep ? "file step " + std::to_string(problem.fault->call) + ":" + problem.fault->action +
                                         " (" + problem.fault->function + ")"
                                   : problem.fault->Entry();
    if (!problem.fault->arguments.empty()) text += " (" + problem.fault->arguments + ")";
    text += ": ";
  }
  return text + Sentence(problem.finding) + " (exit " + std::to_string(problem.run.code) + ")\n" + problem.run.out;
}

std::string Described(const std::vector<SweepProblem>& problems) {
  std::string text;
  for (const SweepProblem& problem : problems) text += Described(problem) + "\n";
  return text;
}

}  // namespace folioset::fixture
