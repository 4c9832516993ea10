#include "folioset/testsupport/fault_sweep.h"

#include <map>
#include <optional>

#include "folioset/core/guard/binder_guard.h"
#include "platform/filesystem.h"
#include "platform/path.h"
#include "platform/process.h"
#include "platform/system.h"
#include "standins/xdwapi/format/file_io.h"
#include "testsupport/helper_process.h"

namespace folioset::fixture {
namespace {

constexpr int kDied = 99;  // the stand-in's exit code for an injected death

std::string BytesOrMissing(const std::string& path) {
  return platform::FileExists(path) ? platform::ReadAllBytes(path) : std::string("<missing>");
}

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

bool IsSuccess(const SweepSpec& spec, int code) {
  for (int c : spec.successCodes)
    if (c == code) return true;
  return false;
}

const char* Sentence(Finding finding) {
  switch (finding) {
    case Finding::CleanRunFailed: return "the run without faults did not succeed";
    case Finding::NoCalls: return "the run made no DocuWorks call: nothing to sweep";
    case Finding::SuccessLeftOtherState: return "a run with a failed call ended with success short of the state after";
    case Finding::SuccessLeftMarker: return "a successful run left its marker";
    case Finding::FailureNotPutBack: return "a failed run did not put the binder back";
    case Finding::FailureLeftMarker: return "a failed run left a marker";
    case Finding::DeathHalfWritten: return "a death left the binder half-written";
    case Finding::RerunMissedSuccess: return "the run after the death did not reach the state after success";
    case Finding::RerunLeftMarker: return "the run after the death left its marker";
    case Finding::RestoreMissedBefore: return "\"restore\" after the death did not bring back the backup";
    case Finding::RestoreLeftMarker: return "\"restore\" after the death left the marker";
    case Finding::FailureLostBackup: return "a failed run did not keep the backup";
    case Finding::DeathLostStateBefore: return "a death kept the state before in none of the binder, its backup and .dbuk-old";
    case Finding::MarkerToldNotWritten: return "the marker says the run never wrote, but the binder or its backup changed";
    case Finding::MarkerToldWritesDone: return "the marker says the writes were done, but the binder is not as after";
    case Finding::KeptBackupChanged: return "the run changed the kept backup";
    case Finding::BackupHoldsNeither: return "the backup holds neither the state before nor the backup the run started with";
  }
  return "?";
}

}  // namespace

RunResult RunCommand(const CommandRun& run, const std::string& faults, const std::string& scratch) {
  std::string out = platform::CombinePath(scratch, "sweep-output.txt");
  std::string trace = platform::CombinePath(scratch, "sweep-calls.txt");
  platform::DeleteFile(trace);
  RunResult result;
  {
    Environment env;
    for (const auto& [name, value] : run.environment) env.Set(name, value);
    env.Set("QM_XDW_FAULTS", faults);
    env.Set("QM_XDW_TRACE", trace);
    platform::ProcessOptions options;
    options.program = run.program;
    options.arguments = run.arguments;
    options.stdoutFile = out;
    ::testsupport::HelperProcess child(options);
    result.code = child->WaitForExit();
  }
  result.out = BytesOrMissing(out);
  if (platform::FileExists(trace)) result.calls = Calls(platform::ReadAllBytes(trace));
  return result;
}

std::vector<SweepProblem> SweepProblems(const SweepSpec& spec) {
  auto state = spec.state ? spec.state : BytesOrMissing;
  std::string scratch = spec.scratch.empty() ? platform::ParentOf(spec.binder) : spec.scratch;
  std::string marker = spec.binder + ".dbuk-run";
  std::string backup = spec.binder + ".dbuk";
  std::vector<SweepProblem> problems;
  auto setUp = [&] {
    spec.setUp();
    if (!platform::Exists(backup) && !platform::Exists(marker)) PutOlderBackup(spec.binder, backup);
  };

  setUp();
  std::string before = state(spec.binder);
  const std::string keptBytes = BytesOrMissing(backup);
  auto backupKept = [&] { return !spec.keptBackup || BytesOrMissing(backup) == keptBytes; };
  RunResult clean = RunCommand(spec.command, "", scratch);
  std::string after = state(spec.binder);
  if (!IsSuccess(spec, clean.code)) {
    problems.push_back({Finding::CleanRunFailed, std::nullopt, clean});
    return problems;
  }
  if (clean.calls.empty()) problems.push_back({Finding::NoCalls, std::nullopt, clean});
  if (!backupKept()) problems.push_back({Finding::KeptBackupChanged, std::nullopt, clean});

  std::map<std::string, int> seen;
  for (const TracedCall& call : clean.calls) {
    int n = ++seen[call.function];
    if (spec.positions && !spec.positions(call.function, n)) continue;
    std::vector<std::string> actions = {"die", spec.failCode};
    if (call.function == "XDW_SaveDocument") actions.push_back("die-midway");
    for (const std::string& action : actions) {
      InjectedFault fault{call.function, call.arguments, n, action};
      auto problem = [&](Finding finding, const RunResult& run) {
        problems.push_back({finding, fault, run});
      };
      setUp();
      bool markerAtStart = platform::FileExists(marker);
      std::string backupAtStart = BytesOrMissing(backup);
      RunResult run = RunCommand(spec.command, fault.Entry(), scratch);
      std::string now = state(spec.binder);
      bool died = run.code == kDied;
      if (!backupKept()) problem(Finding::KeptBackupChanged, run);
      if (IsSuccess(spec, run.code)) {
        if (now != after) problem(Finding::SuccessLeftOtherState, run);
        if (platform::FileExists(marker)) problem(Finding::SuccessLeftMarker, run);
        continue;
      }
      if (!died) {
        if (now != before) problem(Finding::FailureNotPutBack, run);
        if (BytesOrMissing(backup) != backupAtStart) problem(Finding::FailureLostBackup, run);
        if (!markerAtStart && platform::FileExists(marker)) problem(Finding::FailureLeftMarker, run);
        continue;
      }
      if (now != before && now != after) problem(Finding::DeathHalfWritten, run);
      if (now != before && state(backup) != before && state(spec.binder + ".dbuk-old") != before)
        problem(Finding::DeathLostStateBefore, run);
      // What the marker left says must be true.
      if (platform::FileExists(marker) && !markerAtStart) {
        RunProgress told = BinderGuard::Progress(spec.binder);
        if (told == RunProgress::NotWritten && (now != before || BytesOrMissing(backup) != backupAtStart))
          problem(Finding::MarkerToldNotWritten, run);
        if (told == RunProgress::WritesDone && now != after)
          problem(Finding::MarkerToldWritesDone, run);
      }
      // Recovery from what the death left.
      if (now == before) {
        RunResult again = RunCommand(spec.command, "", scratch);
        if (!IsSuccess(spec, again.code) || state(spec.binder) != after)
          problem(Finding::RerunMissedSuccess, again);
        if (platform::FileExists(marker)) problem(Finding::RerunLeftMarker, again);
        if (!backupKept()) problem(Finding::KeptBackupChanged, again);
      } else if (spec.restore) {
        // The restore point is the state before, or an older backup the run was told to keep.
        std::string point = state(backup);
        if (point != before && BytesOrMissing(backup) != backupAtStart)
          problem(Finding::BackupHoldsNeither, run);
        RunResult restored = RunCommand(*spec.restore, "", scratch);
        if (restored.code != 0 || state(spec.binder) != point) problem(Finding::RestoreMissedBefore, restored);
        if (platform::FileExists(marker)) problem(Finding::RestoreLeftMarker, restored);
        if (!backupKept()) problem(Finding::KeptBackupChanged, restored);
      }
    }
  }
  return problems;
}

bool WritesAndFirstReads(const std::string& function, int n) {
  for (const char* reading : {"XDW_Get", "XDW_Open", "XDW_Close"})
    if (function.rfind(reading, 0) == 0) return n == 1;
  return true;
}

std::string Described(const SweepProblem& problem) {
  std::string text;
  if (problem.fault) {
    text = problem.fault->Entry();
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
