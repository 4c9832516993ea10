#pragma once
// One run of the console stand-in: "/i <drawing> /s <script>".
#include <string>
#include <vector>

namespace accorestandin {

// The process exit code: 0 done, 2 bad arguments or settings, 3 script
// refused, 4 drawing unreadable.
int RunConsole(const std::vector<std::string>& args);

}  // namespace accorestandin
