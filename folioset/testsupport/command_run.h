#pragma once
// Test-only: a command run in the test's own process, as typed (through
// Program::Main), through its handler, or under the binder's guard as the
// command table runs it, with what it printed.
#include <functional>
#include <string>
#include <vector>

namespace folioset::fixture {

using Handler = std::function<int(const std::vector<std::string>& args)>;

struct Outcome {
  int code = -1;
  std::string out;  // every line followed by "\n"

  // Whether the output holds `line` followed by a line end.
  bool Printed(const std::string& line) const;
  std::vector<std::string> Lines() const;
  bool HasLine(const std::string& line) const;
};

Outcome RunMain(const std::vector<std::string>& args);
Outcome RunHandler(const Handler& handler, const std::vector<std::string>& args);
// Under the guard of `binder`, for the command named by args[0].
Outcome RunGuarded(const std::string& binder, const Handler& handler, const std::vector<std::string>& args);

}  // namespace folioset::fixture
