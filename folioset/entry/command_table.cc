/*
 * Maps each command word to its handler and finds a typed word in that table, ignoring letter
 * case. The handlers of update, create, add, remove, rotate, rename, relink, pathmode, order,
 * pagenum and pgnalign are wrapped so that they run under Program::Guarded, with the absolute path
 * of args[1] as the binder. Status, diff, view and restore run without the wrapper. The table is
 * built on the first call, and FindCommand returns pointers into it that stay valid for the rest
 * of the program.
 */
#include "folioset/entry/command_table.h"

#include "folioset/commands/common/commands.h"
#include "folioset/core/guard/guarded_run.h"
#include "folioset/core/guard/restore.h"
#include "platform/filesystem.h"
#include "text/compare.h"

namespace folioset::Program {

entry::CommandHandler WithGuard(const std::string& command, entry::CommandHandler handler) {
  // The table's word is copied into the closure, so Guarded records that word and not the letter
  // case the user typed.
  return [command, handler = std::move(handler)](const std::vector<std::string>& args) {
    return Guarded(platform::FullPath(args.at(1)), command, args, [&] { return handler(args); });
  };
}

}  // namespace folioset::Program

namespace folioset::entry {

const std::vector<Command>& CommandTable() {
  static const std::vector<Command> table = {
      {"update", Program::WithGuard("update", Program::Update)},
      {"status", Program::Status},
      {"diff", Program::Diff},
      {"view", Program::View},
      {"create", Program::WithGuard("create", Program::Create)},
      {"add", Program::WithGuard("add", Program::Add)},
      {"remove", Program::WithGuard("remove", Program::Remove)},
      {"rotate", Program::WithGuard("rotate", Program::Rotate)},
      {"rename", Program::WithGuard("rename", Program::Rename)},
      {"relink", Program::WithGuard("relink", Program::Relink)},
      {"pathmode", Program::WithGuard("pathmode", Program::PathMode)},
      {"order", Program::WithGuard("order", Program::Order)},
      {"pagenum", Program::WithGuard("pagenum", Program::PageNum)},
      {"pgnalign", Program::WithGuard("pgnalign", Program::PgnAlign)},
      {"restore", Program::Restore},
  };
  return table;
}

const Command* FindCommand(const std::string& word) {
  for (const Command& command : CommandTable())
    if (text::EqualsIgnoreCase(command.Word, word)) return &command;
  return nullptr;
}

}  // namespace folioset::entry
