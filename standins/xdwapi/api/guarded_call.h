#pragma once
// Every export runs its body through GuardedCall: one call at a time, the
// injected fault of this call applied, and every exception turned into a
// result code so that nothing escapes across the C boundary.
#include <functional>

namespace xdwapi {

int GuardedCall(const char* function, const std::function<int()>& body);

// True while the current call is to die midway (only XDW_SaveDocument asks).
bool DieMidway();

}  // namespace xdwapi
