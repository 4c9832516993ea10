/*
 * Implements the move and removal logic of ScopedRemoval. The path acts as the ownership token and
 * is cleared whenever it passes on, is kept or is removed, so each owner acts on its path at most
 * once.
 */
#include "shared/scoped_removal.h"

#include <exception>
#include <utility>

#include "platform/filesystem.h"

namespace shared {

// The source keeps its kind but is left with an empty path, so its destructor removes nothing.
ScopedRemoval::ScopedRemoval(ScopedRemoval&& other) noexcept
    : kind_(other.kind_), path_(std::exchange(other.path_, {})) {}

ScopedRemoval& ScopedRemoval::operator=(ScopedRemoval&& other) noexcept {
  if (this != &other) {
    // What this owner held is removed before it takes over the other's path; the self-check keeps
    // a self-move from deleting the owned path.
    Remove();
    kind_ = other.kind_;
    path_ = std::exchange(other.path_, {});
  }
  return *this;
}

void ScopedRemoval::Remove() noexcept {
  if (path_.empty()) return;
  // The path is cleared before the attempt, so a failed removal is not retried by this owner and a
  // second call does nothing.
  const std::string path = std::exchange(path_, {});
  // Errors are swallowed because the function is noexcept and also runs from the destructor.
  try {
    if (kind_ == Kind::Folder)
      platform::DeleteTree(path);
    else
      platform::DeleteFile(path);
  } catch (const std::exception&) {
    // Left where it is; see the header.
  }
}

}  // namespace shared
