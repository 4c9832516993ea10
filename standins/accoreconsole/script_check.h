#pragma once
// Reads a console script and accepts only the scripts that Sheetgrab writes:
// the layout-listing prelude byte for byte, the filter line, no plot line or
// one of the two plot forms, the FILEDIA line and "(princ)".
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace accorestandin {

struct ScriptRequest {
  std::optional<std::vector<std::int32_t>> only;  // none: every layout
  enum class Plot { None, OwnSetup, Device } plot = Plot::None;
  std::string device, paper;  // unescaped; for Plot::Device
  int extraAnswers = 0;       // the empty answers after the paper, less the last two
  std::int32_t fileDia = 0;
  bool operator==(const ScriptRequest&) const = default;
};

class ScriptError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Throws ScriptError saying what is wrong and where.
ScriptRequest CheckScript(const std::string& bytes);

// The empty answers a plot to a named device needs for a layout's plot type.
int ExtraAnswersFor(std::int32_t plotType);

}  // namespace accorestandin
