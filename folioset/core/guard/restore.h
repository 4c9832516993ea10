#pragma once
// "restore": puts a binder's backup back, setting its present content aside.
#include <string>
#include <vector>

namespace folioset::Program {

// args[1] is the binder. 0 when the backup is back in place; 4 with the busy
// lines when another command holds the binder. Other failures (no backup, a
// binder held open elsewhere, a failed copy) are errors for the caller.
int Restore(const std::vector<std::string>& args);

}  // namespace folioset::Program
