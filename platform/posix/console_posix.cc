#include <unistd.h>

#include <cerrno>

#include "platform/console.h"

namespace platform {

void InitConsole() {}

void WriteConsoleBytes(std::string_view bytes) {
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = ::write(STDOUT_FILENO, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // nowhere to report a broken console
    p += n;
    left -= std::size_t(n);
  }
}

}  // namespace platform
