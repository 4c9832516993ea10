#pragma once
// The script files that the CAD core console runs: every script lists the
// drawing's paper-space layouts as marker lines, a plot script then plots them.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace sheetgrab {

// A device or paper name that a script cannot carry; the message is final.
class ScriptNameError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

namespace Program {

// `value` ready to stand between double quotes in a script (backslashes
// doubled); throws ScriptNameError naming `label` for a quote or line break.
std::string LispString(const std::string& value, const std::string& label);

// The text of a scan script (`plot` false) or a plot script. A `device`
// empty or absent plots every layout with its own setup; `tabs` absent
// selects every layout.
std::string ScriptText(bool plot, const std::optional<std::string>& device,
                       const std::optional<std::string>& paper, std::int32_t plotType,
                       const std::optional<std::vector<std::int32_t>>& tabs, std::int32_t fileDia);

// Writes ScriptText into `workDir` as "scan.scr", "plot.scr" (all layouts) or
// "plot_retry.scr" (selected tabs) and returns the file's full path.
std::string WriteScript(const std::string& workDir, bool plot, const std::optional<std::string>& device,
                        const std::optional<std::string>& paper, std::int32_t plotType,
                        const std::optional<std::vector<std::int32_t>>& tabs, std::int32_t fileDia);

}  // namespace Program
}  // namespace sheetgrab
