#pragma once
// The per-user and per-process folders that the programs use.
#include <string>

namespace platform {

std::string RoamingAppDataFolder();  // %APPDATA%; $XDG_CONFIG_HOME or ~/.config
std::string LocalAppDataFolder();    // %LOCALAPPDATA%; $XDG_DATA_HOME or ~/.local/share
// The user's temporary folder; on POSIX $TMPDIR, else a per-user folder of mode
// 0700 that is created when missing.
std::string TempFolder();
std::string ProgramFolder();  // folder of the running executable
std::string CurrentFolder();

}  // namespace platform
