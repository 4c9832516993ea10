#include "folioset/entry/command_table.h"

#include "folioset/commands/common/commands.h"
#include "folioset/core/guard/guarded_run.h"
#include "folioset/core/guard/restore.h"
#include "platform/filesystem.h"
#include "text/compare.h"

namespace folioset::Program {

CommandHandler WithGuard(const std::string& command, CommandHandler handler) {
  return [command, handler = std::move(handler)](const std::vector<std::string>& args) {
    return Guarded(platform::FullPath(args.at(1)), command, args, [&] { return handler(args); });
  };
}

const std::vector<Command>& CommandTable() {
  static const std::vector<Command> table = {
      {"update", WithGuard("update", Update)},
      {"status", Status},
      {"diff", Diff},
      {"view", View},
      {"create", WithGuard("create", Create)},
      {"add", WithGuard("add", Add)},
      {"remove", WithGuard("remove", Remove)},
      {"rotate", WithGuard("rotate", Rotate)},
      {"rename", WithGuard("rename", Rename)},
      {"relink", WithGuard("relink", Relink)},
      {"pathmode", WithGuard("pathmode", PathMode)},
      {"order", WithGuard("order", Order)},
      {"pagenum", WithGuard("pagenum", PageNum)},
      {"pgnalign", WithGuard("pgnalign", PgnAlign)},
      {"restore", Restore},
  };
  return table;
}

const Command* FindCommand(const std::string& word) {
  for (const Command& command : CommandTable())
    if (text::EqualsIgnoreCase(command.Word, word)) return &command;
  return nullptr;
}

}  // namespace folioset::Program
