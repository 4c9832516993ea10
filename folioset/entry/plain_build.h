#pragma once
// The plain build: "Folioset <binder.xbd> <manifest.json>...", a new binder
// from capture manifests.
#include <string>
#include <vector>

namespace folioset::entry {

// args[0] is the binder, every later entry a manifest. Runs under the guard
// as the command "build"; the work folder is removed when the build ends. A
// first entry beginning with "--" gets the usage block and 1.
int PlainBuild(const std::vector<std::string>& args);

}  // namespace folioset::entry
