#pragma once
// Arguments as the exports receive them, checked and turned into our types.
#include <string>

#include "standins/xdwapi/api/xdwapi.h"

namespace xdwapi {

// A UTF-16 path or name as UTF-8; a null pointer is an invalid argument.
std::string Utf8Of(const XdwChar* text);
// A non-empty NUL-terminated ANSI attribute name, kept as its bytes.
std::string AnsiName(const char* name);
// An output file must not exist yet.
void RequireAbsent(const std::string& path);

}  // namespace xdwapi
