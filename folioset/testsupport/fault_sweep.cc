#include "folioset/testsupport/fault_sweep.h"

#include <map>
#include <optional>

#include "folioset/core/guard/binder_guard.h"
#include "platform/filesystem.h"
#include "platform/path.h"
#include "platform/process.h"
#include "platform/system.h"
#include "standins/xdwapi/format/file_io.h"

namespace folioset::testsupport {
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
    platform::Process child = platform::Process::Start(options);
    result.exitCode = child.WaitForExit();
  }
  result.output = BytesOrMissing(out);
  if (platform::FileExists(trace)) result.calls = Lines(platform::ReadAllBytes(trace));
  return result;
}

std::vector<std::string> SweepFaults(const SweepSpec& spec) {
  auto state = spec.state ? spec.state : BytesOrMissing;
  std::string scratch = spec.scratch.empty() ? platform::ParentOf(spec.binder) : spec.scratch;
  std::string marker = spec.binder + ".dbuk-run";
  std::string backup = spec.binder + ".dbuk";
  std::vector<std::string> problems;
  auto setUp = [&] {
    spec.setUp();
    if (!platform::Exists(backup) && !platform::Exists(marker)) PutOlderBackup(spec.binder, backup);
  };

  setUp();
  std::string before = state(spec.binder);
  RunResult clean = RunCommand(spec.command, "", scratch);
  std::string after = state(spec.binder);
  if (!IsSuccess(spec, clean.exitCode)) {
    problems.push_back("the run without faults ended with " + std::to_string(clean.exitCode) + ":\n" + clean.output);
    return problems;
  }
  if (clean.calls.empty()) problems.push_back("the run made no DocuWorks call: nothing to sweep");

  std::map<std::string, int> seen;
  for (const std::string& function : clean.calls) {
    int n = ++seen[function];
    std::vector<std::string> actions = {"die", spec.failCode};
    if (function == "XDW_SaveDocument") actions.push_back("die-midway");
    for (const std::string& action : actions) {
      std::string fault = function + ":" + std::to_string(n) + ":" + action;
      auto problem = [&](const std::string& what, const RunResult& run) {
        problems.push_back(fault + ": " + what + " (exit " + std::to_string(run.exitCode) + ")\n" + run.output);
      };
      setUp();
      bool markerAtStart = platform::FileExists(marker);
      std::string backupAtStart = BytesOrMissing(backup);
      RunResult run = RunCommand(spec.command, fault, scratch);
      std::string now = state(spec.binder);
      bool died = run.exitCode == kDied;
      if (IsSuccess(spec, run.exitCode)) {
        if (now != after && now != before) problem("a successful run left the binder neither as before nor as after", run);
        if (platform::FileExists(marker)) problem("a successful run left its marker", run);
        continue;
      }
      if (!died) {
        if (now != before) problem("a failed run did not put the binder back", run);
        if (BytesOrMissing(backup) != backupAtStart) problem("a failed run did not keep the backup", run);
        if (!markerAtStart && platform::FileExists(marker)) problem("a failed run left a marker", run);
        continue;
      }
      if (now != before && now != after) problem("a death left the binder half-written", run);
      if (now != before && state(backup) != before && state(spec.binder + ".dbuk-old") != before)
        problem("a death kept the state before in none of the binder, its backup and .dbuk-old", run);
      // What the marker left says must be true.
      if (platform::FileExists(marker) && !markerAtStart) {
        RunProgress told = BinderGuard::Progress(spec.binder);
        if (told == RunProgress::NotWritten && (now != before || BytesOrMissing(backup) != backupAtStart))
          problem("the marker says the run never wrote, but the binder or its backup changed", run);
        if (told == RunProgress::WritesDone && now != after)
          problem("the marker says the writes were done, but the binder is not as after", run);
      }
      // Recovery from what the death left.
      if (now == before) {
        RunResult again = RunCommand(spec.command, "", scratch);
        if (!IsSuccess(spec, again.exitCode) || state(spec.binder) != after)
          problem("the run after the death did not reach the state after success", again);
        if (platform::FileExists(marker)) problem("the run after the death left its marker", again);
      } else if (spec.restore) {
        // The restore point is the state before, or an older backup the run was told to keep.
        std::string point = state(backup);
        if (point != before && BytesOrMissing(backup) != backupAtStart)
          problem("the backup holds neither the state before nor the backup the run started with", run);
        RunResult restored = RunCommand(*spec.restore, "", scratch);
        if (restored.exitCode != 0 || state(spec.binder) != point)
          problem("\"restore\" after the death did not bring back the backup", restored);
        if (platform::FileExists(marker)) problem("\"restore\" after the death left the marker", restored);
      }
    }
  }
  return problems;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

}  // namespace folioset::testsupport
