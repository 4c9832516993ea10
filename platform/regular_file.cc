/*
 * Returns quietly for a regular file; otherwise throws MissingFileError when nothing exists, else
 * NotRegularFileError.
 */
#include "platform/error.h"
#include "platform/filesystem.h"

namespace platform {

void RequireRegularFile(const std::string& path) {
  if (RegularFileExists(path)) return;
  if (!Exists(path)) throw MissingFileError(path);
  throw NotRegularFileError(path);
}

}  // namespace platform
