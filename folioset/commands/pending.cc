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

int Rotate(const std::vector<std::string>&) { return NotYet("rotate"); }
int PageNum(const std::vector<std::string>&) { return NotYet("pagenum"); }
int PgnAlign(const std::vector<std::string>&) { return NotYet("pgnalign"); }

}  // namespace folioset::Program
