/*
 * Dispatches a command line. Fewer than two arguments get the usage block and 1. A known command
 * word gets its handler, and anything else is taken as a plain build. Every handler runs inside an
 * error boundary, which prints any thrown error and gives 1.
 */
#include "folioset/entry/program_entry.h"

#include <exception>

#include "folioset/entry/command_table.h"
#include "folioset/entry/plain_build.h"
#include "folioset/entry/usage.h"
#include "folioset/core/exit_code.h"
#include "folioset/core/shared_helpers.h"
#include "platform/console.h"

namespace folioset::entry {

int WithinErrorBoundary(const CommandHandler& handler, const std::vector<std::string>& args) {
  try {
    return handler(args);
  } catch (const std::exception& error) {
    platform::WriteLine("エラー: " + std::string(error.what()) + AccessHint::For(error));
  } catch (...) {
    platform::WriteLine("エラー: 原因の分からない失敗で中止しました。");
  }
  // This is reached only after a catch; a handler's own return code, zero or not, passes through
  // unchanged.
  return ExitCode::kFailed;
}

}  // namespace folioset::entry

namespace folioset::Program {

int Main(const std::vector<std::string>& args) {
  platform::InitConsole();
  if (args.size() < 2) {
    entry::PrintUsage();
    return ExitCode::kFailed;
  }
  if (const entry::Command* command = entry::FindCommand(args[0]))
    return entry::WithinErrorBoundary(command->Handler, args);
  return entry::WithinErrorBoundary(entry::PlainBuild, args);
}

}  // namespace folioset::Program
