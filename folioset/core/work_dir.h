#pragma once
// The scratch folder of one command run, under "Folioset" in the user's
// temporary folder, and its "staging" subfolder for Sheetgrab.
#include <string>

namespace folioset::Program {

// Sweeps folders earlier runs left a day ago or earlier and prunes the build
// cache (neither fails the call), then makes a folder named by a fresh GUID.
// Throws PlatformError when that folder cannot be made.
std::string NewWorkDir();
std::string StagingDir(const std::string& workDir);

}  // namespace folioset::Program
