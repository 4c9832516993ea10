#include "folioset/entry/program_entry.h"

#include <exception>

#include "folioset/entry/command_table.h"
#include "folioset/entry/plain_build.h"
#include "folioset/entry/usage.h"
#include "folioset/core/exit_code.h"
#include "folioset/core/shared_helpers.h"
#include "platform/console.h"

namespace folioset::Program {

int WithinErrorBoundary(const CommandHandler& handler, const std::vector<std::string>& args) {
  try {
    return handler(args);
  } catch (const std::exception& error) {
    platform::WriteLine("エラー: " + std::string(error.what()) + AccessHint::For(error));
  } catch (...) {
    platform::WriteLine("エラー: 原因の分からない失敗で中止しました。");
  }
  return ExitCode::kFailed;
}

int Main(const std::vector<std::string>& args) {
  platform::InitConsole();
  if (args.size() < 2) {
    PrintUsage();
    return ExitCode::kFailed;
  }
  if (const Command* command = FindCommand(args[0])) return WithinErrorBoundary(command->Handler, args);
  return WithinErrorBoundary(PlainBuild, args);
}

}  // namespace folioset::Program
