#pragma once
// Raw bytes to the process's own standard output and standard error: no
// buffering, no line-end translation, no code page. A stream that is closed or
// broken swallows what is written; there is nowhere to report it.
#include <string_view>

namespace platform {

void WriteStdoutBytes(std::string_view bytes);
void WriteStderrBytes(std::string_view bytes);

}  // namespace platform
