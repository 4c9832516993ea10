/*
 * Runs a command inside the test process under a console capture and returns its exit code and
 * printed text as an Outcome. RunMain and RunGuarded both go through RunHandler. RunGuarded wraps
 * the handler in Program::Guarded for the binder and uses args[0] as the command name.
 */
#include "folioset/testsupport/command_run.h"

#include <algorithm>

#include "folioset/core/guard/guarded_run.h"
#include "folioset/entry/program_entry.h"
#include "platform/console.h"

namespace folioset::fixture {

bool Outcome::Printed(const std::string& line) const { return out.find(line + "\n") != std::string::npos; }

std::vector<std::string> Outcome::Lines() const {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // The text is split at each newline, and text after the last newline is dropped: "a\nb" gives
  // just "a".
  for (std::size_t nl; (nl = out.find('\n', start)) != std::string::npos; start = nl + 1)
    lines.push_back(out.substr(start, nl - start));
  return lines;
}

bool Outcome::HasLine(const std::string& line) const {
  std::vector<std::string> lines = Lines();
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

Outcome RunHandler(const Handler& handler, const std::vector<std::string>& args) {
  platform::ConsoleCapture console;
  Outcome run;
  run.code = handler(args);
  run.out = console.Text();
  return run;
}

Outcome RunMain(const std::vector<std::string>& args) { return RunHandler(Program::Main, args); }

Outcome RunGuarded(const std::string& binder, const Handler& handler, const std::vector<std::string>& args) {
  return RunHandler(
      [&](const std::vector<std::string>& a) {
        // With empty arguments, at(0) throws before any guard is taken.
        return Program::Guarded(binder, a.at(0), a, [&] { return handler(a); });
      },
      args);
}

}  // namespace folioset::fixture
