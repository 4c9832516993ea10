// Commands whose handlers have not landed yet: each says so and fails. A
// command's own file replaces its line here when it lands.
#include <string>

#include "folioset/commands/commands.h"
#include "folioset/core/exit_code.h"
#include "platform/console.h"

namespace folioset::Program {

namespace {

int NotYet(const std::string& word) {
  platform::WriteLine("コマンド「" + word + "」はまだ使えません（この版には入っていません）。");
  return ExitCode::kFailed;
}

}  // namespace

int Update(const std::vector<std::string>&) { return NotYet("update"); }
int Status(const std::vector<std::string>&) { return NotYet("status"); }
int Diff(const std::vector<std::string>&) { return NotYet("diff"); }
int View(const std::vector<std::string>&) { return NotYet("view"); }
int Create(const std::vector<std::string>&) { return NotYet("create"); }
int Add(const std::vector<std::string>&) { return NotYet("add"); }
int Remove(const std::vector<std::string>&) { return NotYet("remove"); }
int Rename(const std::vector<std::string>&) { return NotYet("rename"); }
int Relink(const std::vector<std::string>&) { return NotYet("relink"); }
int PathMode(const std::vector<std::string>&) { return NotYet("pathmode"); }
int Order(const std::vector<std::string>&) { return NotYet("order"); }

}  // namespace folioset::Program
