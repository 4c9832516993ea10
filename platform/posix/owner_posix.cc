/*
 * Tells whether a path belongs to a user other than the effective one.
 */
#include <sys/stat.h>
#include <unistd.h>

#include "platform/filesystem.h"

namespace platform {

bool OwnedByAnotherUser(const std::string& path) {
  struct stat st;
  // A path holding NUL, or a failed lstat, answers false; a link is judged by its own owner.
  if (path.find('\0') != std::string::npos || ::lstat(path.c_str(), &st) != 0) return false;
  return st.st_uid != ::geteuid();
}

}  // namespace platform
