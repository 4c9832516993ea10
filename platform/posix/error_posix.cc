/*
 * Maps POSIX errno values onto the platform's error kinds and messages, and raises a PlatformError
 * from the current errno.
 */
#include <cerrno>
#include <cstring>

#include "platform/error.h"

namespace platform {

std::string SystemMessage(long code) {
  char buffer[256];
  // The GNU strerror_r answers a pointer that may or may not be `buffer`.
  return ::strerror_r(int(code), buffer, sizeof buffer);
}

ErrorKind KindOfCode(long code) {
  switch (code) {
    // A path component that is not a folder means the entry cannot exist, so ENOTDIR counts as not
    // found.
    case ENOENT:
    case ENOTDIR:
      return ErrorKind::NotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
      return ErrorKind::AccessDenied;
    default:
      return ErrorKind::Other;
  }
}

bool IsDiskFullCode(long code) { return code == ENOSPC || code == EDQUOT; }
bool IsAlreadyExistsCode(long code) { return code == EEXIST; }
PlatformError MissingFileError(const std::string& path) { return ErrorFromCode(ENOENT, path); }

// Must be called straight after the failing call, before anything else can change errno.
void ThrowLastError(const std::string& subject) { throw ErrorFromCode(errno, subject); }

}  // namespace platform
