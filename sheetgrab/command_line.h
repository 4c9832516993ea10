#pragma once
// Sheetgrab's command line: the drawing first, then the options in any order.
#include <optional>
#include <string>
#include <vector>

namespace sheetgrab {

struct CommandLine {
  std::string Drawing;  // the first argument, whatever it looks like
  std::optional<std::string> ConfigPath;
  bool ScanOnly = false;
  std::optional<std::vector<std::string>> Layouts;  // empty names dropped
  std::optional<std::string> Staging;

  bool operator==(const CommandLine&) const = default;
};

namespace Program {

// Every option is looked for among all arguments, the first included, and
// only its first occurrence counts; its value is the next argument, whatever
// it is. An option with no argument after it counts as absent. Other
// arguments are ignored. `args` must not be empty.
CommandLine ReadCommandLine(const std::vector<std::string>& args);

}  // namespace Program

}  // namespace sheetgrab
