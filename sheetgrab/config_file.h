#pragma once
// Where Sheetgrab's settings file is, and reading it into a Config.
#include <optional>
#include <string>

#include "sheetgrab/config.h"
#include "sheetgrab/config_error.h"

namespace sheetgrab::Program {

// Quillmate\appsettings.json in the roaming application-data folder when it
// exists there, else appsettings.json beside the program (existing or not).
std::string DefaultConfigPath();

// Reads the settings strictly. Every fault of the file, whatever its content,
// is thrown as ConfigError; nothing is printed. `path` is used as given.
Config LoadConfig(const std::string& path);

// The settings with the run's staging folder: `stagingArgument` made absolute
// when given, then the per-user default when the folder is still blank.
Config WithRunStagingFolder(const Config& config, const std::optional<std::string>& stagingArgument);

}  // namespace sheetgrab::Program
