#pragma once
// Bytes to standard output exactly as given, one system write per call, for
// helper programs that act out a child's output.
#include <string>
#include <string_view>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>

#include <cerrno>
#endif

namespace testprog {

// False once the reader has gone.
inline bool WriteStdout(std::string_view bytes) {
  while (!bytes.empty()) {
#ifdef _WIN32
    DWORD n = 0;
    if (!::WriteFile(::GetStdHandle(STD_OUTPUT_HANDLE), bytes.data(), DWORD(bytes.size()), &n, nullptr) || n == 0) return false;
#else
    ssize_t n = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
#endif
    bytes.remove_prefix(std::size_t(n));
  }
  return true;
}

// An ASCII line as UTF-16LE with CRLF.
inline bool WriteUtf16Line(std::string_view ascii) {
  std::string bytes;
  for (char c : ascii) {
    bytes += c;
    bytes += '\0';
  }
  bytes += std::string("\r\0\n\0", 4);
  return WriteStdout(bytes);
}

}  // namespace testprog
