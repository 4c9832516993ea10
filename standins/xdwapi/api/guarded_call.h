#pragma once
// Every export runs its body through GuardedCall: one call at a time, the
// injected fault of this call applied, and every exception turned into a
// result code so that nothing escapes across the C boundary.
#include <functional>
#include <string>
#include <string_view>

namespace xdwapi {

// `arguments` names what the call is about (page, position, attribute, file
// name), as CallArguments writes it, so that a test can aim a fault at it.
int GuardedCall(const char* function, const std::string& arguments, const std::function<int()>& body);

// Numbers and texts joined by ",": CallArguments(3, "KORVEX_SRC") is "3,KORVEX_SRC".
inline std::string CallArgument(int value) { return std::to_string(value); }
inline std::string CallArgument(std::string_view text) { return std::string(text); }
inline std::string CallArgument(const char* text) { return text ? std::string(text) : std::string(); }
template <typename... Values>
std::string CallArguments(const Values&... values) {
  std::string joined;
  bool first = true;
  ((joined += first ? "" : ",", joined += CallArgument(values), first = false), ...);
  return joined;
}

// True while the current call is to die midway (only XDW_SaveDocument asks).
bool DieMidway();

}  // namespace xdwapi
