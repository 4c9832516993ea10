#include "folioset/testsupport/fault_sweep.h"

#include <map>
#include <optional>

#include "platform/filesystem.h"
#include "platform/path.h"
#include "platform/process.h"
#include "platform/system.h"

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

  spec.setUp();
  std::string before = state(spec.binder);
  const std::string keptBytes = BytesOrMissing(backup);
  const std::string restored = spec.keptBackup ? state(backup) : before;
  auto backupKept = [&] { return !spec.keptBackup || BytesOrMissing(backup) == keptBytes; };
  RunResult clean = RunCommand(spec.command, "", scratch);
  std::string after = state(spec.binder);
  if (!IsSuccess(spec, clean.exitCode)) {
    problems.push_back("the run without faults ended with " + std::to_string(clean.exitCode) + ":\n" + clean.output);
    return problems;
  }
  if (clean.calls.empty()) problems.push_back("the run made no DocuWorks call: nothing to sweep");
  if (!backupKept()) problems.push_back("the run without faults changed the kept backup");

  std::map<std::string, int> seen;
  for (const std::string& function : clean.calls) {
    int n = ++seen[function];
    if (spec.positions && !spec.positions(function, n)) continue;
    std::vector<std::string> actions = {"die", spec.failCode};
    if (function == "XDW_SaveDocument") actions.push_back("die-midway");
    for (const std::string& action : actions) {
      std::string fault = function + ":" + std::to_string(n) + ":" + action;
      auto problem = [&](const std::string& what, const RunResult& run) {
        problems.push_back(fault + ": " + what + " (exit " + std::to_string(run.exitCode) + ")\n" + run.output);
      };
      spec.setUp();
      bool markerAtStart = platform::FileExists(marker);
      RunResult run = RunCommand(spec.command, fault, scratch);
      std::string now = state(spec.binder);
      bool died = run.exitCode == kDied;
      if (!backupKept()) problem("the run changed the kept backup", run);
      if (IsSuccess(spec, run.exitCode)) {
        if (now != after) problem("a run with a failed call ended with success short of the state after", run);
        if (platform::FileExists(marker)) problem("a successful run left its marker", run);
        continue;
      }
      if (!died) {
        if (now != before) problem("a failed run did not put the binder back", run);
        if (!markerAtStart && platform::FileExists(marker)) problem("a failed run left a marker", run);
        continue;
      }
      if (now != before && now != after) problem("a death left the binder half-written", run);
      // Recovery from what the death left.
      if (now == before) {
        RunResult again = RunCommand(spec.command, "", scratch);
        if (!IsSuccess(spec, again.exitCode) || state(spec.binder) != after)
          problem("the run after the death did not reach the state after success", again);
        if (platform::FileExists(marker)) problem("the run after the death left its marker", again);
        if (!backupKept()) problem("the run after the death changed the kept backup", again);
      } else if (spec.restore) {
        RunResult restoring = RunCommand(*spec.restore, "", scratch);
        if (restoring.exitCode != 0 || state(spec.binder) != restored)
          problem("\"restore\" after the death did not bring back the state before", restoring);
        if (platform::FileExists(marker)) problem("\"restore\" after the death left the marker", restoring);
        if (!backupKept()) problem("\"restore\" after the death changed the kept backup", restoring);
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

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

}  // namespace folioset::testsupport
