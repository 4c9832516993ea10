#pragma once
// Paths as the wide Win32 calls take them.
#include <string>

namespace platform::win32 {

// The UTF-16 form; an absolute path too long for the classic limit gets the
// "\\?\" prefix so that the call does not fail on it.
std::wstring WidePath(const std::string& path);

}  // namespace platform::win32
