/*
 * Writes whole byte strings to standard output or error, retrying interrupted writes and
 * continuing after partial ones; any other error, or a zero-byte write, silently drops the rest.
 */
#include <unistd.h>

#include <cerrno>

#include "platform/std_streams.h"

namespace platform {

namespace {

void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes.remove_prefix(std::size_t(n));
  }
}

}  // namespace

void WriteStdoutBytes(std::string_view bytes) { WriteAll(STDOUT_FILENO, bytes); }
void WriteStderrBytes(std::string_view bytes) { WriteAll(STDERR_FILENO, bytes); }

}  // namespace platform
