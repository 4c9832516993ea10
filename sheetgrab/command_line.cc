/*
 * Reads the drawing and options from the argument list. Each option is found by a linear search
 * over every argument, a value option takes the argument after it, and --layouts is split on '|'.
 */
#include "sheetgrab/command_line.h"

#include <algorithm>

namespace sheetgrab::Program {

namespace {

std::optional<std::string> OptionValue(const std::vector<std::string>& args, const std::string& option) {
  auto at = std::find(args.begin(), args.end(), option);
  if (at == args.end() || at + 1 == args.end()) return std::nullopt;
  return *(at + 1);
}

std::vector<std::string> SplitLayoutNames(const std::string& joined) {
  std::vector<std::string> names;
  std::size_t start = 0;
  // The `<=` lets the piece after the last bar through. "A||b" gives A, then nothing between the
  // bars, then b, and "" gives an empty list.
  while (start <= joined.size()) {
    std::size_t bar = std::min(joined.find('|', start), joined.size());
    if (bar > start) names.push_back(joined.substr(start, bar - start));
    start = bar + 1;
  }
  return names;
}

}  // namespace

CommandLine ReadCommandLine(const std::vector<std::string>& args) {
  CommandLine line;
  line.Drawing = args.at(0);
  line.ConfigPath = OptionValue(args, "--config");
  line.ScanOnly = std::find(args.begin(), args.end(), "--scan-only") != args.end();
  if (auto joined = OptionValue(args, "--layouts")) line.Layouts = SplitLayoutNames(*joined);
  line.Staging = OptionValue(args, "--staging");
  return line;
}

}  // namespace sheetgrab::Program
