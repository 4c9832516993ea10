#pragma once
// Removal of the work folders that earlier runs left in the temporary folder
// (killed runs, or builds that leave theirs on purpose).
#include <string>

namespace shared {

// Sweeps the folder `name` inside the user's temporary folder.
void SweepOldWorkDirs(const std::string& name);

// Deletes every direct subfolder of `root` whose own last-write time is a day
// old or older, skipping any that cannot be read or fully deleted, and prints
// one line with the count when at least one went. Files lying directly in
// `root` are never touched. Never throws.
void SweepOldSubfolders(const std::string& root);

}  // namespace shared
