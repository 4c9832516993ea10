#pragma once
// A hint for the user, appended to a message when the system refused a write
// for want of permission (folder rights or the ransomware guard of Windows).
#include <exception>
#include <string>

namespace shared::AccessHint {

// The hint, starting with a line feed, when `error` is an access-denied
// platform error of a change (not of a read); the empty text for anything
// else, none included.
std::string For(const std::exception* error);
inline std::string For(const std::exception& error) { return For(&error); }

}  // namespace shared::AccessHint
