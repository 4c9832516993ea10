#pragma once
// Output for helper programs that act out a child's output.
#include <string>
#include <string_view>

#include "platform/std_streams.h"

namespace testprog {

// An ASCII line as UTF-16LE with CRLF.
inline void WriteUtf16Line(std::string_view ascii) {
  std::string bytes;
  for (char c : ascii) {
    bytes += c;
    bytes += '\0';
  }
  bytes += std::string("\r\0\n\0", 4);
  platform::WriteStdoutBytes(bytes);
}

}  // namespace testprog
