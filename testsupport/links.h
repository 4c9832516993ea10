#pragma once
// Test-only: links planted at a name, as another user of a shared folder
// would plant them. Under Wine the Win32 call makes no symbolic link (Wine 8
// answers success and makes nothing), so the link is made by the Unix `ln`,
// and removed by `rm`, since Wine's own delete follows it to its target.
#include <string>

namespace testsupport {

// False where no symbolic link can be made.
bool MakeSymlink(const std::string& target, const std::string& link);
// The link itself; what it leads to stays.
void RemoveSymlink(const std::string& link);
bool MakeHardLink(const std::string& existing, const std::string& link);

}  // namespace testsupport
