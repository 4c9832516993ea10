#pragma once
// Folioset's command words and their handlers, in the order they are listed.
#include <functional>
#include <string>
#include <vector>

namespace folioset::entry {

using CommandHandler = std::function<int(const std::vector<std::string>& args)>;

struct Command {
  std::string Word;  // lower case, as the guard's marker records it
  CommandHandler Handler;
};

// Every command word with its handler; the ones that change a binder come
// wrapped by Program::WithGuard.
const std::vector<Command>& CommandTable();
// The command whose word equals `word` without regard to case, or none.
const Command* FindCommand(const std::string& word);

}  // namespace folioset::entry

namespace folioset::Program {

// A handler that runs `handler` under Program::Guarded, with the full path of
// args[1] as the binder and `command` as the guard's command name. The path is
// made absolute only when the handler runs, so that a bad path is reported
// like any other error.
entry::CommandHandler WithGuard(const std::string& command, entry::CommandHandler handler);

}  // namespace folioset::Program
