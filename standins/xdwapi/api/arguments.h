#pragma once
// Arguments as the exports receive them, checked and turned into our types.
#include <string>

#include "standins/xdwapi/api/xdwapi.h"

namespace xdwapi {

// A UTF-16 path or name as UTF-8; a null pointer is an invalid argument.
std::string Utf8Of(const XdwChar* text);
// A non-empty NUL-terminated ANSI attribute name, kept as its bytes.
std::string AnsiName(const char* name);
// The file name at the end of a path, for naming a call; "" for a null
// pointer or text that is not UTF-16. Never throws.
std::string FileNameArgument(const XdwChar* path) noexcept;
// An output file must not exist yet.
void RequireAbsent(const std::string& path);

}  // namespace xdwapi
