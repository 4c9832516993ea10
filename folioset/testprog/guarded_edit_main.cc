// A guarded command for the tests that need real processes (fault sweeps, two
// commands at once), until the program's own entry exists:
//   guarded_edit edit <binder> <name> [--keep-backup] [--fail <code>] [--refuse]
//                     [--ready <file> --go <file>]
//   guarded_edit restore <binder>
// "edit" renames the binder's first document under the guard; with --ready it
// writes that file once it holds the guard and waits for the --go file before
// editing; --fail makes the body end with that code after its edit;
// --refuse ends it with 1 before any write;
// --unguarded edits twice, saving each time, with no guard (a command the
// fault sweep must catch).
#include <algorithm>
#include <chrono>
#include <exception>
#include <string>
#include <thread>
#include <vector>

#include "folioset/core/exit_code.h"
#include "folioset/core/guard/guarded_run.h"
#include "folioset/core/guard/restore.h"
#include "folioset/core/shared_helpers.h"
#include "folioset/testsupport/file_step_switches.h"
#include "folioset/testsupport/sample_binder.h"
#include "platform/arguments.h"
#include "platform/console.h"
#include "platform/filesystem.h"

namespace {

using namespace folioset;

std::string Option(const std::vector<std::string>& args, const std::string& name) {
  for (std::size_t i = 0; i + 1 < args.size(); ++i)
    if (args[i] == name) return args[i + 1];
  return "";
}

void WaitFor(const std::string& file) {
  for (int i = 0; i < 6000 && !platform::FileExists(file); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

int Run(const std::vector<std::string>& args) {
  if (args.size() >= 2 && args[0] == "restore") return Program::Restore({"restore", args[1]});
  if (args.size() < 3 || args[0] != "edit") {
    platform::WriteLine("usage: guarded_edit edit <binder> <name> [options] | restore <binder>");
    return ExitCode::kFailed;
  }
  std::string binder = platform::FullPath(args[1]);
  std::string fail = Option(args, "--fail");
  int code = fail.empty() ? ExitCode::kSuccess : std::stoi(fail);
  if (std::find(args.begin(), args.end(), "--unguarded") != args.end()) {
    fixture::EditSampleBinder(binder, args[2]);
    fixture::EditSampleBinder(binder, args[2] + "・再");
    return code;
  }
  return Program::Guarded(binder, "edit", args, [&] {
    std::string ready = Option(args, "--ready");
    if (!ready.empty()) {
      platform::WriteAllBytes(ready, "");
      WaitFor(Option(args, "--go"));
    }
    // Refused before any write, as a command that finds nothing it may do.
    if (std::find(args.begin(), args.end(), "--refuse") != args.end()) return int(ExitCode::kFailed);
    fixture::EditSampleBinder(binder, args[2]);
    return code;
  });
}

}  // namespace

int main(int argc, char** argv) {
  fixture::InstallFileStepSwitches();
  platform::InitConsole();
  std::vector<std::string> args = platform::CommandLineArguments(argc, argv);
  try {
    return Run(args);
  } catch (const std::exception& e) {
    platform::WriteLine(std::string("エラー: ") + e.what() + AccessHint::For(e));
    return ExitCode::kFailed;
  }
}
