#include "sheetgrab/command_line.h"

#include <gtest/gtest.h>

namespace sheetgrab {
namespace {

using Names = std::vector<std::string>;

TEST(ReadCommandLine, OptionsAnywhereFirstOccurrenceAndTheNextArgumentAsValue) {
  struct Case {
    std::vector<std::string> args;
    CommandLine line;
  } cases[] = {
      {{"a.dwg"}, {"a.dwg", {}, false, {}, {}}},
      {{"a.dwg", "--config", "c.json", "--staging", "s", "--layouts", "L1|L2"},
       {"a.dwg", "c.json", false, Names{"L1", "L2"}, "s"}},
      // The value is whatever follows, even an option, which then also counts.
      {{"a.dwg", "--config", "--scan-only"}, {"a.dwg", "--scan-only", true, {}, {}}},
      // An option as the last argument is ignored.
      {{"a.dwg", "--scan-only", "--config"}, {"a.dwg", {}, true, {}, {}}},
      {{"a.dwg", "--layouts"}, {"a.dwg", {}, false, {}, {}}},
      // Only the first occurrence counts.
      {{"a.dwg", "--staging", "one", "--staging", "two"}, {"a.dwg", {}, false, {}, "one"}},
      // The first argument is the drawing even when it looks like an option, and is searched too.
      {{"--scan-only"}, {"--scan-only", {}, true, {}, {}}},
      {{"--config", "x.json"}, {"--config", "x.json", false, {}, {}}},
      // Exact and case-sensitive; no abbreviations; unknown arguments ignored.
      {{"a.dwg", "--Scan-Only", "--scan", "-scan-only", "extra"}, {"a.dwg", {}, false, {}, {}}},
      // Empty names dropped, names not trimmed.
      {{"a.dwg", "--layouts", "A||b| c "}, {"a.dwg", {}, false, Names{"A", "b", " c "}, {}}},
      {{"a.dwg", "--layouts", "|"}, {"a.dwg", {}, false, Names{}, {}}},
      {{"a.dwg", "--layouts", ""}, {"a.dwg", {}, false, Names{}, {}}},
      {{"a.dwg", "--staging", ""}, {"a.dwg", {}, false, {}, ""}},
  };
  for (const Case& c : cases) EXPECT_EQ(Program::ReadCommandLine(c.args), c.line) << c.args.back();
}

}  // namespace
}  // namespace sheetgrab
